// payment_limits.robot end to end on a demo company: the company's payment selection
// limits record holds the choices the script made; the payment dialogs run as well.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_payment_limits_robot_test {

namespace {

namespace fs = std::filesystem;

std::string trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The "Payment Selection" record's choices: vendors, EFT only, job/non-job, type.
std::vector<std::string> limits(const fs::path& db) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT SelectedVendors, Overpayments, JobNonJob, InvoiceType FROM APLIMITS WHERE Report = ?1",
                           -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, "Payment Selection", -1, SQLITE_STATIC);
      while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back(std::to_string(sqlite3_column_int(st, 0)) + "|" + std::to_string(sqlite3_column_int(st, 1)) + "|" +
                      trimmed(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))) + "|" +
                      trimmed(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

class PaymentSelectionRobot : public robot_test::DemoRobotTest {
 protected:
  // Runs the robot with a script of this folder; the transcript. A run that fails is
  // reported.
  std::string run_robot(const std::string& procedure, const std::string& file, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--run", procedure};
    for (auto& e : extra) args.push_back(e);
    args.push_back(script(file.c_str()));
    const robot_test::Outcome o = robot(args);
    EXPECT_EQ(o.status, 0) << procedure << ": " << o.err << o.out;
    return o.out;
  }
};

TEST_F(PaymentSelectionRobot, LimitsAreSavedAndTheDialogsRun) {
  const std::string transcript = run_robot("UpdateAPPaymentLimits", "payment_limits.robot");
  EXPECT_EQ(limits(root / "demo" / "company.db"), std::vector<std::string>{"2|1|B|T"}) << transcript;
  // The dialogs of payment selection run under the robot too.
  run_robot("PlacePaymentHold", "payment_dialogs_hold.robot");
  run_robot("VendorPreNotification", "payment_dialogs_prenote.robot");
  run_robot("GetCoPayee", "payment_dialogs_copayee.robot");
  run_robot("GetHandcheckInfo", "payment_dialogs_hand.robot");
  const std::string legend =
      run_robot("ViewPaymentIconLegend", "payment_dialogs_legend.robot", {"--arg", "10", "--arg", "20", "--arg", "300"});
  EXPECT_NE(legend.find("Multiple partial payments will be made"), std::string::npos) << legend;
}

}  // namespace

}  // namespace robot_payment_limits_robot_test

// The robot opens a vendor of the demo company with its posted history and lists its
// invoice history; the test checks the list against the vendor's posted invoices: the
// paid ones, the voided one and its reversal, the open ones.
#include <sstream>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/rt/date.hpp"
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_vendor_history_robot_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using robot_test::Outcome;

// The transcript's line of the list row showing this invoice number, or "".
std::string RowOf(const std::string& transcript, const std::string& number) {
  std::istringstream in(transcript);
  std::string line;
  while (std::getline(in, line))
    if (line.find("| " + number + " |") != std::string::npos) return line;
  return {};
}

class VendorHistoryRobot : public robot_test::DemoRobotTest {
 protected:
  bool with_history() const override { return true; }
  klvdata::demo::DemoOptions demo_options() const override {
    auto o = klv_test::demo_options();
    o.vendors = 12;
    o.invoices = 300;
    o.as_of = klv::rt::date(6, 25, 2026);
    return o;
  }
};

TEST_F(VendorHistoryRobot, ADemoVendorsHistoryListsItsPaidVoidedAndOpenInvoices) {
  open_company(root / "demo");
  // The vendor of the voided invoice, found by a query; the script names it.
  std::vector<APINV_Record> invoices;
  APINV.clear();
  ASSERT_EQ(APINV.set(), 0);
  klv::rt::Long vendor = 0;
  while (APINV.next() == 0) {
    invoices.push_back(API);
    if (API.Voided != 0 && API.ApprovedAmount.units() > 0) vendor = API.VendorID;
  }
  ASSERT_NE(vendor, 0);
  APVENDOR.clear();
  APV.VendorID = static_cast<decltype(APV.VendorID)>(vendor);
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  const std::string name = APV.VendorName.clipped();
  const std::string text = robot_test::slurp(fs::path(robot_test::robot_scripts()) / "vendor_history.robot");
  ASSERT_NE(text.find("\"" + name + "\""), std::string::npos) << "the script selects " << name;
  close_company();

  const Outcome run = robot({"--run", "BrowseAPVendor", script("vendor_history.robot")});
  ASSERT_EQ(run.status, 0) << run.err << run.out;

  // Each of the vendor's posted history invoices is listed with its pay status: paid ones
  // "P" with their check, the voided one and its reversal "P", open ones "O" (or "R" when
  // selected for payment).
  int paid = 0, voided = 0, open = 0;
  for (const APINV_Record& inv : invoices) {
    if (inv.VendorID != vendor || inv.PostedJournalNo == 0) continue;
    const std::string row = RowOf(run.out, inv.InvoiceNo.clipped());
    ASSERT_FALSE(row.empty()) << inv.InvoiceNo.clipped() << "\n" << run.out;
    // An open invoice selected for payment shows "R" (ready for the check run).
    const bool selected = !inv.PendingPayments.is_zero() || !inv.RetentionToBePosted.is_zero();
    const std::string flag = inv.PayStatusFlag.clipped() == "O" && selected ? "R" : inv.PayStatusFlag.clipped();
    EXPECT_NE(row.find("| " + flag + " |"), std::string::npos) << row;
    if (inv.Voided != 0) {
      ++voided;
    } else if (flag == "P") {
      ++paid;
      if (!inv.CheckNo.clipped().empty()) {
        EXPECT_NE(row.find(inv.CheckNo.clipped()), std::string::npos) << row;
      }
    } else {
      ++open;
    }
  }
  EXPECT_EQ(voided, 2);
  EXPECT_GE(paid, 1);
  EXPECT_GE(open, 1);
}

}  // namespace

}  // namespace robot_vendor_history_robot_test

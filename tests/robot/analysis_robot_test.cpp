// analysis.robot end to end on the demo with its posted history: a clerk adds an aged open
// and a summary posted invoice analysis format in the formats window and prints the summary
// from its form to the PDF the script names (read back with pdftotext); both formats are on
// file with their codes and the printed analysis agrees with the demo's open amounts as SQL
// sums them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// Named, as the robot tests are compiled in batches.
namespace analysis_robot_test {
namespace {

namespace fs = std::filesystem;
using robot_test::first;
using robot_test::Outcome;
using robot_test::pdf_text;

// The amounts ("1,234.56", "-7.00") of the text's last line that holds `label`, in order.
std::vector<double> amounts_after(const std::string& text, const std::string& label) {
  std::vector<double> out;
  const std::size_t at = text.rfind(label);
  if (at == std::string::npos) return out;
  const std::size_t end = text.find('\n', at);
  std::istringstream words(
      text.substr(at + label.size(), end == std::string::npos ? std::string::npos : end - at - label.size()));
  std::string w;
  while (words >> w) {
    std::string digits;
    for (char c : w)
      if (c != ',') digits += c;
    if (digits.find('.') == std::string::npos) continue;
    try {
      out.push_back(std::stod(digits));
    } catch (...) {
    }
  }
  return out;
}

class AnalysisRobot : public robot_test::DemoRobotTest {
 protected:
  bool with_history() const override { return true; }
  fs::path db() const { return root / "demo" / "company.db"; }
};

TEST_F(AnalysisRobot, FormatsAddedInTheWindowAndASummaryPrintedToAPdf) {
  const Outcome o = robot({"--run", "BrowseAPAgingLimits", script("analysis.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  EXPECT_EQ(first(db(), "SELECT ReportFormat FROM APLIMITS WHERE Report = ?1 AND trim(ReportTitle) = 'Robot Aged'",
                  "Posted Invoice Analysis"),
            "Ag");
  EXPECT_EQ(first(db(), "SELECT ReportFormat || PayStatusOpen || PayStatusReady || PayStatusPaid FROM APLIMITS "
                        "WHERE Report = ?1 AND trim(ReportTitle) = 'Robot Summary'",
                  "Posted Invoice Analysis"),
            "Su110");
  const fs::path pdf = root / "demo" / "pdf" / "Robot Summary.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << o.out;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Payables Aging Report Summary"), std::string::npos) << text;
  // The report's analysis: the net due of its open and ready invoices is what the demo's
  // invoices of those pay statuses leave open (approved less retention, posted payments and
  // their discounts).
  const std::string open = first(db(),
                                 "SELECT printf('%.2f', COALESCE(SUM(i.ApprovedAmount - i.Retention - COALESCE((SELECT "
                                 "SUM(p.AmountPaid + p.DiscountTaken) FROM APINVPMT p WHERE p.InvoiceID = i.InvoiceID "
                                 "AND p.FPPosted <> 0), 0)), 0) / 100.0) FROM APINV i WHERE instr(?1, "
                                 "upper(i.PayStatusFlag)) > 0",
                                 "OUR");
  ASSERT_FALSE(open.empty());
  const auto due = amounts_after(text, "Net Due:");
  ASSERT_EQ(due.size(), 1u) << text;
  EXPECT_GT(due[0], 0);
  EXPECT_NEAR(due[0], std::stod(open), 0.005) << text.substr(text.rfind("Net Due:"));
}

}  // namespace
}  // namespace analysis_robot_test

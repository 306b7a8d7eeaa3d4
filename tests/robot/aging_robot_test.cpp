// aging.robot and aging_detail.robot end to end on the demo with its posted history: a
// clerk prints the aged open payables and the detailed aging of the demo's "All" format to
// the PDFs the scripts name (read back with pdftotext), and the printed figures agree with
// the demo's open amounts as SQL sums them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "robot_fixture.hpp"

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
  std::istringstream words(text.substr(at + label.size(), end == std::string::npos ? std::string::npos : end - at - label.size()));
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

// What the demo's posted invoices of these pay statuses leave open, as the aging counts it:
// approved less retention less the posted payments and their discounts.
double open_amount(const fs::path& db, const std::string& statuses) {
  const std::string v = first(db,
                              "SELECT printf('%.2f', COALESCE(SUM(i.ApprovedAmount - i.Retention - COALESCE((SELECT "
                              "SUM(p.AmountPaid + p.DiscountTaken) FROM APINVPMT p WHERE p.InvoiceID = i.InvoiceID AND "
                              "p.FPPosted <> 0), 0)), 0) / 100.0) FROM APINV i WHERE instr(?1, upper(i.PayStatusFlag)) > 0",
                              statuses);
  return v.empty() ? -1 : std::stod(v);
}

double sum(const std::vector<double>& v, std::size_t from, std::size_t n) {
  double s = 0;
  for (std::size_t i = from; i < from + n && i < v.size(); ++i) s += v[i];
  return s;
}

class AgingRobot : public robot_test::DemoRobotTest {
 protected:
  bool with_history() const override { return true; }
  fs::path db() const { return root / "demo" / "company.db"; }
  void SetUp() override {
    robot_test::DemoRobotTest::SetUp();
    // The scripts name the demo's "All" posted invoice analysis format by its id.
    ASSERT_EQ(first(db(), "SELECT LimitID FROM APLIMITS WHERE Report = ?1 AND trim(ReportTitle) = 'All'",
                    "Posted Invoice Analysis"),
              "3");
  }
};

TEST_F(AgingRobot, AgedOpenPayablesPrintedToAPdfAgreeWithTheOpenInvoices) {
  const Outcome o = robot({"--run", "PrintAPAged", script("aging.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const fs::path pdf = root / "demo" / "pdf" / "Robot Aged.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << o.out;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Aged Open Payables Report"), std::string::npos) << text;
  // Grand Totals: Gross Due: g Discount: d, then the five age columns.
  const auto grand = amounts_after(text, "Grand Totals:");
  ASSERT_EQ(grand.size(), 7u) << text.substr(text.rfind("Grand Totals:"));
  const double open = open_amount(db(), "OUR");
  EXPECT_NEAR(sum(grand, 2, 5), open, 0.005) << text.substr(text.rfind("Grand Totals:"));
  const std::string count = first(db(), "SELECT count(*) FROM APINV WHERE instr(?1, upper(PayStatusFlag)) > 0", "OUR");
  // The report's count, the last one printed (each vendor's comes before it).
  const std::size_t at = text.rfind("Number of Invoices:");
  ASSERT_NE(at, std::string::npos);
  std::istringstream after(text.substr(at + 19));
  std::string printed;
  after >> printed;
  EXPECT_EQ(printed, count);
}

TEST_F(AgingRobot, DetailedAgingPrintedToAPdfAgreesWithTheInvoices) {
  const Outcome o = robot({"--run", "PrintAPAgingDetail", script("aging_detail.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const fs::path pdf = root / "demo" / "pdf" / "Robot Detailed Aging.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << o.out;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Payables Detailed Aging Report"), std::string::npos);
  EXPECT_NE(text.find("Totals for All Vendors ("), std::string::npos);
  // The report's analysis (its last "Open Invoices:" line): the five columns hold what the
  // format's invoices (open, ready and paid) leave open.
  const auto columns = amounts_after(text, "Open Invoices:");
  ASSERT_GE(columns.size(), 5u);
  EXPECT_NEAR(sum(columns, 0, 5), open_amount(db(), "OURP"), 0.005);
}

}  // namespace

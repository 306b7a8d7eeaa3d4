// aging.robot, aging_standard.robot and aging_detail.robot end to end on the demo with its
// posted history: the aged open payables of the demo's "Aged Open Payables" format, the
// standard aging of its "Open Payables and Projection" format and the detailed aging of its
// "All" format are printed to the PDFs the scripts name (read back with pdftotext); the
// printed figures agree with the demo's open amounts as SQL sums them, and the demo's aging
// cases print in their buckets with their payment information.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "klvdata/demo/demo_aging.hpp"
#include "platform/rt/date.hpp"
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_aging_robot_test {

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

// The aging cases' supplier's open and ready invoices, what each leaves open (approved less
// retention less the posted payments and their discounts, in cents), by invoice number,
// with the column of the aged report its due date gives on `today` (0 current or no due
// date, 1-4 the 1-30, 31-60, 61-90 and over 90 days).
struct OpenInvoice {
  std::int64_t open;
  int column;
};
std::map<std::string, OpenInvoice> supplier_invoices(const fs::path& db, klv::rt::Long today) {
  std::map<std::string, OpenInvoice> out;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
  sqlite3_stmt* st = nullptr;
  const char* sql =
      "SELECT trim(i.InvoiceNo), i.ApprovedAmount - i.Retention - COALESCE((SELECT SUM(p.AmountPaid + p.DiscountTaken) "
      "FROM APINVPMT p WHERE p.InvoiceID = i.InvoiceID AND p.FPPosted <> 0), 0), CASE WHEN i.DueDate = 0 OR i.DueDate >= "
      "?2 THEN 0 WHEN i.DueDate >= ?2 - 30 THEN 1 WHEN i.DueDate >= ?2 - 60 THEN 2 WHEN i.DueDate >= ?2 - 90 THEN 3 ELSE "
      "4 END FROM APINV i JOIN APVENDOR v ON v.VendorID = i.VendorID WHERE trim(v.VendorName) = ?1 AND "
      "upper(i.PayStatusFlag) IN ('O', 'U', 'R')";
  if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, klvdata::demo::AgingSupplierName, -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, today);
    while (sqlite3_step(st) == SQLITE_ROW)
      out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = {sqlite3_column_int64(st, 1),
                                                                        sqlite3_column_int(st, 2)};
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return out;
}

// The line of the text that begins (after blanks) with the invoice number `number`: what
// follows it is no further part of a number ("AG-HAND" is not "AG-HAND-CARD"; a job id may
// follow it without a blank where the number fills its column).
std::string line_of(const std::string& text, const std::string& number) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, number.size(), number) != 0) continue;
    const std::size_t next = at + number.size();
    if (next == line.size() || line[next] != '-') return line;
  }
  return {};
}

// "1,234.56" of cents.
std::string money(std::int64_t cents) {
  std::string digits = std::to_string((cents < 0 ? -cents : cents) / 100);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  char tail[8];
  std::snprintf(tail, sizeof tail, ".%02d", static_cast<int>((cents < 0 ? -cents : cents) % 100));
  return (cents < 0 ? "-" : "") + digits + tail;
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
    // The scripts name the demo's posted invoice analysis formats by their ids.
    const std::pair<const char*, const char*> formats[] = {
        {"All", "3"}, {"Open Payables and Projection", "25"}, {"Aged Open Payables", "28"}};
    for (const auto& [title, id] : formats)
      ASSERT_EQ(first(db(), "SELECT LimitID FROM APLIMITS WHERE Report = 'Posted Invoice Analysis' AND trim(ReportTitle) = ?1",
                      title),
                id);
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

  // The aging cases' supplier: its vendor totals' five columns are its invoices' open
  // amounts by the columns their due dates give today, and each invoice's line shows its
  // open amount.
  const auto invoices = supplier_invoices(db(), klv::rt::today());
  ASSERT_GE(invoices.size(), 15u);
  std::vector<double> columns(5, 0.0);
  for (const auto& [number, inv] : invoices) {
    columns[static_cast<std::size_t>(inv.column)] += static_cast<double>(inv.open) / 100.0;
    const std::string line = line_of(text, number);
    ASSERT_FALSE(line.empty()) << number;
    EXPECT_NE(line.find(money(inv.open)), std::string::npos) << line;
  }
  const std::size_t vendor = text.find(klvdata::demo::AgingSupplierName);
  ASSERT_NE(vendor, std::string::npos);
  const std::size_t totals = text.find("Vendor Totals:", vendor);
  ASSERT_NE(totals, std::string::npos);
  const auto figures = amounts_after(text.substr(0, text.find('\n', totals)), "Vendor Totals:");
  ASSERT_EQ(figures.size(), 7u) << text.substr(totals, 300);
  for (std::size_t c = 0; c < 5; ++c) EXPECT_NEAR(figures[2 + c], columns[c], 0.005) << "column " << c;
}

TEST_F(AgingRobot, StandardAgingPrintsTheAgingCasesWithTheirPaymentInformation) {
  const Outcome o = robot({"--run", "PrintAPAgingStandardMultiJob", script("aging_standard.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const fs::path pdf = root / "demo" / "pdf" / "Robot Standard Aging.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << o.out;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Payables Standard Aging Report"), std::string::npos);
  const auto invoices = supplier_invoices(db(), klv::rt::today());
  ASSERT_GE(invoices.size(), 15u);
  for (const auto& [number, inv] : invoices) {
    const std::string line = line_of(text, number);
    ASSERT_FALSE(line.empty()) << number;
    EXPECT_NE(line.find(money(inv.open)), std::string::npos) << line;
  }
  // The payment information of the held and the waiting invoices, the amounts the pending
  // payments' rows hold.
  const struct {
    const char* number;
    const char* text;
  } statuses[] = {{"AG-HOLD", "HOLD - Waiting on"},  // the reason as far as its column holds it
                  {"AG-HAND", "Selected (HCheck:"},
                  {"AG-HAND-CARD", "Selected (DCard:"},
                  {"AG-CARD", "Selected (CCard:"}};
  for (const auto& s : statuses) {
    const std::string line = line_of(text, s.number);
    EXPECT_NE(line.find(s.text), std::string::npos) << line;
    if (std::string(s.text).rfind("Selected", 0) == 0) {
      const std::string pending = first(db(),
                                        "SELECT p.AmountPaid FROM APINVPMT p JOIN APINV i ON i.InvoiceID = p.InvoiceID "
                                        "WHERE trim(i.InvoiceNo) = ?1 AND p.Posted = 0",
                                        s.number);
      ASSERT_FALSE(pending.empty()) << s.number;
      EXPECT_NE(line.find(money(std::stoll(pending)) + ")"), std::string::npos) << line;
    }
  }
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

}  // namespace robot_aging_robot_test

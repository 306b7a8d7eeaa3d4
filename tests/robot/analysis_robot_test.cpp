// analysis.robot end to end on the demo with its posted history: a clerk adds an aged open
// and a summary posted invoice analysis format in the formats window and prints the summary
// from its form to the PDF the script names (read back with pdftotext); both formats are on
// file with their codes and the printed analysis agrees with the demo's open amounts as SQL
// sums them. The aged format is then viewed on screen, sorted by due date (descending after
// the second click), exported as a QuickBooks bill file (read back: its lines follow that
// order) and printed from the view to a PDF. analysis_asof.robot views the demo's aged
// open-as-of format of three periods back: the view's rows (each invoice's open amount in
// one aged column, its retention) are what SQL rebuilds as of that period, and its count
// is theirs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_analysis_robot_test {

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

// The cells of a CSV line (quoted cells with their doubled quotes undone).
std::vector<std::string> csv_cells(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      out.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

class AnalysisRobot : public robot_test::DemoRobotTest {
 protected:
  bool with_history() const override { return true; }
  fs::path db() const { return root / "demo" / "company.db"; }
  // The desktop's opener replaced by one that notes the file it is given.
  void SetUp() override {
    robot_test::DemoRobotTest::SetUp();
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    opened = root / "opened.txt";
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" > '" << opened.string() << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    saved_path = path ? path : "";
    ::setenv("PATH", (bin.string() + ":" + saved_path).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", saved_path.c_str(), 1);
    robot_test::DemoRobotTest::TearDown();
  }
  fs::path opened;
  std::string saved_path;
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

  // The bill file of the aged list as sorted: opened for the clerk, its bill lines in
  // descending due date order (mm/dd/yyyy compared as yyyy/mm/dd).
  const fs::path csv = root / "demo" / "QBAPInvoices.csv";
  ASSERT_TRUE(fs::exists(csv)) << o.out;
  std::ifstream opened_in(opened);
  std::string opened_file;
  std::getline(opened_in, opened_file);
  EXPECT_EQ(fs::path(opened_file).filename(), "QBAPInvoices.csv");
  std::ifstream in(csv, std::ios::binary);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "*BillNo,*Supplier,*BillDate,*DueDate,Terms,Location,Memo,Account,LineDescription,*LineAmount,"
                  "*LineTaxCode,LineTaxAmount,Currency\r");
  std::vector<std::string> dues;
  while (std::getline(in, line)) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    line.pop_back();
    const auto cells = csv_cells(line);
    ASSERT_EQ(cells.size(), 13u) << line;
    const std::string& d = cells[3];
    dues.push_back(d.size() == 10 ? d.substr(6) + d.substr(0, 2) + d.substr(3, 2) : "");
  }
  ASSERT_GE(dues.size(), 2u);
  for (std::size_t i = 1; i < dues.size(); ++i) EXPECT_GE(dues[i - 1], dues[i]) << i;

  // The view's Print: the aged report to the PDF the script names.
  const fs::path aged = root / "demo" / "pdf" / "Robot Aged.pdf";
  ASSERT_TRUE(fs::exists(aged)) << o.out;
  EXPECT_NE(pdf_text(aged).find("Aged Open Payables Report"), std::string::npos);
}

TEST_F(AnalysisRobot, OpenAsOfFormatWithAgingViewed) {
  const Outcome o = robot({"--run", "BrowseAPAsOfLimits", script("analysis_asof.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  // The view's rows as the robot shows them: invoice id (Ref) -> the open amount (the sum
  // of the aged columns, one of them filled) and the retention still held, in cents.
  const auto cents = [](std::string cell) -> std::int64_t {
    std::string digits;
    for (char c : cell)
      if (c != ',' && c != ' ') digits += c;
    return digits.empty() ? 0 : std::llround(std::stod(digits) * 100);
  };
  std::map<std::string, std::string> shown;
  std::istringstream out(o.out);
  std::string line;
  while (std::getline(out, line)) {
    const std::size_t colon = line.find(": ");
    if ((line.rfind("    ", 0) != 0 && line.rfind("  > ", 0) != 0) || colon == std::string::npos) continue;
    std::vector<std::string> cells;
    for (std::size_t at = colon + 2;;) {
      const std::size_t bar = line.find(" | ", at);
      cells.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos) break;
      at = bar + 3;
    }
    ASSERT_EQ(cells.size(), 16u) << line;
    std::int64_t open = 0;
    int filled = 0;
    for (std::size_t c = 10; c <= 14; ++c) {
      open += cents(cells[c]);
      if (!cells[c].empty()) ++filled;
    }
    EXPECT_LE(filled, 1) << line;
    shown[cells[15]] = std::to_string(open) + "|" + std::to_string(cents(cells[6]));
  }
  EXPECT_NE(o.out.find("?LOC:RECORDCOUNTDISPLAY2 string \"" + std::to_string(shown.size()) + " Records"),
            std::string::npos)
      << o.out;
  // What SQL rebuilds as of the format's period: each invoice posted by then less its
  // payments posted by then (a hand check of nothing paid while retention is to be posted
  // does not count) and the retention released by retention payment invoices posted by then.
  const std::string period = first(db(),
                                   "SELECT RefFrom / 100 FROM APLIMITS WHERE Report = 'Open As Of' AND "
                                   "trim(ReportTitle) = ?1",
                                   "Three Periods Back (aged)");
  ASSERT_FALSE(period.empty());
  std::map<std::string, std::string> rebuilt;
  for (const std::string& r : robot_test::rows(
           db(),
           "SELECT InvoiceID, Open, Held FROM (SELECT i.InvoiceID, i.ApprovedAmount - i.Retention - COALESCE((SELECT "
           "SUM(p.AmountPaid + p.DiscountTaken) FROM APINVPMT p WHERE p.InvoiceID = i.InvoiceID AND p.Posted = 1 AND "
           "p.FPPosted BETWEEN 1 AND CAST(?1 AS INTEGER) AND NOT (p.HandCheck = 1 AND p.AmountPaid = 0 AND "
           "i.RetentionToBePosted <> 0)), 0) AS Open, i.Retention - COALESCE((SELECT SUM(p.RetentionPaid) FROM "
           "APINVPMT p WHERE p.InvoiceID = i.InvoiceID AND p.Posted = 1 AND p.FPPosted BETWEEN 1 AND CAST(?1 AS "
           "INTEGER) AND NOT (p.HandCheck = 1 AND p.AmountPaid = 0 AND i.RetentionToBePosted <> 0)), 0) - "
           "COALESCE((SELECT SUM(d.AmtRec) FROM APDETAIL d JOIN APINV r ON r.InvoiceID = d.InvoiceID WHERE d.RecInvID "
           "= i.InvoiceID AND r.FPPosted <= CAST(?1 AS INTEGER)), 0) AS Held FROM APINV i WHERE i.FPPosted <= "
           "CAST(?1 AS INTEGER)) WHERE Open <> 0 OR Held <> 0",
           period)) {
    const std::size_t bar = r.find('|');
    rebuilt[r.substr(0, bar)] = r.substr(bar + 1);
  }
  EXPECT_FALSE(rebuilt.empty());
  EXPECT_EQ(shown, rebuilt);
}

}  // namespace
}  // namespace analysis_robot_test

}  // namespace robot_analysis_robot_test

// analysis.robot end to end on the demo with its posted history: a clerk adds an aged open
// and a summary posted invoice analysis format in the formats window and prints the summary
// from its form to the PDF the script names (read back with pdftotext); both formats are on
// file with their codes and the printed analysis agrees with the demo's open amounts as SQL
// sums them. The aged format is then viewed on screen, sorted by due date (descending after
// the second click), exported as a QuickBooks bill file (read back: its lines follow that
// order) and printed from the view to a PDF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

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

}  // namespace
}  // namespace analysis_robot_test

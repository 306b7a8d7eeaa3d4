// subcontract_status.robot end to end on the demo with its posted history: a summary format
// of every subcontract is added in the formats window and printed with "Save and Print" to a
// PDF; the totals of the job with the most subcontracts, read back from the PDF, equal what
// SQL sums from its cost lines, posted invoices and payments. A detail format printed the same
// way shows that job's contract totals too.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_subcontract_status_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::first;
using robot_test::Outcome;
using robot_test::pdf_text;

// The amounts ("1,234.56", "-7.00") on the line of `text` that starts at `at`.
std::vector<std::string> amounts_on_line(const std::string& text, std::size_t at) {
  const std::size_t end = text.find('\n', at);
  std::istringstream words(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
  std::vector<std::string> out;
  std::string w;
  while (words >> w)
    if (w.find('.') != std::string::npos && w.find_first_of("0123456789") != std::string::npos) out.push_back(w);
  return out;
}

// An amount in cents, as SQL gives it, in the report's picture.
std::string money(const std::string& cents) {
  long long v = std::stoll(cents.empty() ? "0" : cents);
  const bool negative = v < 0;
  if (negative) v = -v;
  std::string whole = std::to_string(v / 100);
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ",");
  const long long c = v % 100;
  return (negative ? "-" : "") + whole + "." + (c < 10 ? "0" : "") + std::to_string(c);
}

class SubcontractStatusRobot : public robot_test::DemoRobotTest {
 protected:
  bool with_history() const override { return true; }
  fs::path db() const { return root / "demo" / "company.db"; }
};

TEST_F(SubcontractStatusRobot, AJobsTotalsInThePrintedSummaryEqualTheBooks) {
  const Outcome o = robot({"--run", "BrowseAPSubLimits", script("subcontract_status.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const fs::path pdf = root / "demo" / "pdf" / "Robot Subcontract Status.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << o.out;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Subcontractor Status Summary"), std::string::npos);

  const std::string job = first(db(),
                                "SELECT rtrim(JobID) FROM JCCOST WHERE CostType = ?1 AND VendorNo <> 0 "
                                "GROUP BY rtrim(JobID) ORDER BY count(*) DESC, rtrim(JobID) LIMIT 1",
                                "S");
  ASSERT_FALSE(job.empty());
  // The job's subcontract lines: their contracts, and what their subcontract and retention
  // invoices billed (gross: approved plus back charges less the retention billed and not
  // paid back; net: gross less the retention left and the back charges).
  const char* lines = "FROM JCCOST c WHERE c.CostType = 'S' AND c.VendorNo <> 0 AND rtrim(c.JobID) = ?1";
  const std::string original = first(db(), (std::string("SELECT SUM(c.OriginalContract) ") + lines).c_str(), job);
  const std::string current = first(db(), (std::string("SELECT SUM(c.CurrentBudget) ") + lines).c_str(), job);
  const std::string invoices =
      std::string("FROM APINV i WHERE i.Type IN ('S', 'R') AND rtrim(i.JobID) = ?1 AND rtrim(i.CostCode) IN "
                  "(SELECT rtrim(c.EntryMask) ") + lines + ")";
  const std::string gross_sql =
      "SELECT COALESCE(SUM(i.ApprovedAmount + i.BackCharged - i.RetentionBillingsApplied + COALESCE((SELECT "
      "SUM(p.RetentionPaid) FROM APINVPMT p WHERE p.InvoiceID = i.InvoiceID AND p.Posted = 1), 0)), 0) " + invoices;
  const std::string trade =
      "SELECT COALESCE(SUM(d.TotalAmount), 0) FROM APDETAIL d JOIN APINV i ON i.InvoiceID = d.InvoiceID WHERE "
      "i.Type NOT IN ('S', 'R') AND rtrim(i.JobID) = ?1 AND rtrim(d.JobID) = ?1 AND rtrim(d.CostCode) IN "
      "(SELECT rtrim(c.EntryMask) " + std::string(lines) + ")";
  const long long gross = std::stoll(first(db(), gross_sql.c_str(), job)) + std::stoll(first(db(), trade.c_str(), job));
  const std::string withheld = first(db(), ("SELECT COALESCE(SUM(i.Retention), 0) " + invoices).c_str(), job);

  // The job's page header, then its totals.
  const std::size_t header = text.find("\n" + job + " ");
  ASSERT_NE(header, std::string::npos) << job;
  const std::size_t totals = text.find("Job Totals", header);
  ASSERT_NE(totals, std::string::npos);
  const std::size_t billed = text.find("Original Contract:", totals);
  ASSERT_NE(billed, std::string::npos);
  const auto row = amounts_on_line(text, billed);
  ASSERT_EQ(row.size(), 7u) << text.substr(billed, 200);
  EXPECT_EQ(row[0], money(original));
  EXPECT_EQ(row[1], money(std::to_string(gross)));
  EXPECT_EQ(row[2], money(withheld));
  const std::size_t current_at = text.find("Current Contract:", billed);
  ASSERT_NE(current_at, std::string::npos);
  EXPECT_EQ(amounts_on_line(text, current_at).at(0), money(current));

  // The detail of the same job: its totals' contract and withheld figures.
  const fs::path detail = root / "demo" / "pdf" / "Robot Subcontract Detail.pdf";
  ASSERT_TRUE(fs::exists(detail)) << o.out;
  const std::string dtext = pdf_text(detail);
  EXPECT_NE(dtext.find("Detailed Subcontractor Status Report"), std::string::npos);
  const std::size_t dheader = dtext.find("Job " + job + " - ");
  ASSERT_NE(dheader, std::string::npos) << job;
  const std::size_t dtotals = dtext.find("Job Totals", dheader);
  ASSERT_NE(dtotals, std::string::npos);
  const std::size_t dbilled = dtext.find("Original Contract:", dtotals);
  ASSERT_NE(dbilled, std::string::npos);
  const auto drow = amounts_on_line(dtext, dbilled);
  ASSERT_EQ(drow.size(), 7u) << dtext.substr(dbilled, 200);
  EXPECT_EQ(drow[0], money(original));
  EXPECT_EQ(drow[2], money(withheld));
  const std::size_t dcurrent = dtext.find("Current Contract:", dbilled);
  ASSERT_NE(dcurrent, std::string::npos);
  EXPECT_EQ(amounts_on_line(dtext, dcurrent).at(0), money(current));
}

}  // namespace

}  // namespace robot_subcontract_status_robot_test

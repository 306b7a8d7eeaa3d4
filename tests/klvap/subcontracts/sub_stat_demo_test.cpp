// The subcontract status summary against the demo company's books: for every subcontract
// line, job and subcontractor the figures the report exports equal independent SQL sums
// over the posted invoices, their payments, the distribution lines with their payment
// shares and the change orders, by the report's formulas.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "demo/demo_history.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/subcontracts/SubStatFormats.hpp"
#include "klvap/subcontracts/SubStatSummary.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "../printer_fixture.hpp"

namespace sub_stat_demo_test {
namespace {

using namespace klvdata;
namespace fs = std::filesystem;

// Contract, billed and paid figures in cents: original, changes, current, pending, then the
// six billed and the six paid (gross, withheld, remaining, back charges, net, balance).
using Figures = std::array<long long, 16>;

// "-1,234.56" in cents.
long long Cents(std::string s) {
  // Dropping the comma and the point leaves the digits with any minus sign, so "-1,234.56" becomes
  // "-123456". This is right only for text with two decimals, because "5" would read as 5 cents.
  std::string digits;
  for (char c : s)
    if (c != ',' && c != '.') digits += c;
  // A blank cell counts as 0, since std::stoll throws on an empty string.
  return digits.empty() ? 0 : std::stoll(digits);
}

// Splits an export row at its tabs. Empty cells are kept, so column numbers stay fixed: "a\t\tb"
// gives three cells and an empty row gives one.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> out(1);
  for (char c : row) {
    if (c == '\t') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// The export's contract block: four rows, billed and paid beside two of them.
Figures Block(const std::vector<std::string>& rows, std::size_t at, int billedRow, int paidRow) {
  // Slots 0 to 3 take the contract amounts from cell 1 of the four rows, slots 4 to 9 the billed
  // cells and slots 10 to 15 the paid cells. billedRow and paidRow count from the block's first
  // row.
  Figures f{};
  for (int i = 0; i < 4; ++i) {
    const auto cells = Cells(rows[at + static_cast<std::size_t>(i)]);
    f[static_cast<std::size_t>(i)] = Cents(cells.at(1));
    if (i == billedRow || i == paidRow) {
      // An EXPECT is used because the ASSERT macros need a function that returns void. The
      // cells.at calls throw if the row is too short.
      EXPECT_EQ(cells.at(3), i == billedRow ? "Billed:" : "Paid:");
      for (std::size_t k = 0; k < 6; ++k) f[(i == billedRow ? 4 : 10) + k] = Cents(cells.at(4 + k));
    }
  }
  return f;
}

// The invoice figures of one subcontract line by SQL, by the report's formulas: a
// subcontract or retention payment invoice by its header and paid case, a trade invoice of
// the line's job by its distribution lines on the line and their payment shares.
const char* kInvoiceSql = R"SQL(
WITH p AS (SELECT InvoiceID, SUM(RetentionPaid) rp, COUNT(*) n, SUM(AmountPaid + RetentionPaid) amt
           FROM APINVPMT WHERE Posted = 1 GROUP BY InvoiceID),
s AS (SELECT i.ApprovedAmount + i.BackCharged - (i.RetentionBillingsApplied - COALESCE(p.rp, 0)) AS gross,
             i.Retention AS wh, i.Retention - i.RetentionBillingsApplied AS rem,
             i.BackCharged + i.WCSurchargeAmount AS bc, i.BackCharged AS b, i.Payments AS pay,
             i.DiscountTaken AS disc, COALESCE(p.rp, 0) AS rp, COALESCE(p.n, 0) AS n, COALESCE(p.amt, 0) AS amt,
             i.ApprovedAmount AS appr, i.PayStatusFlag AS flag, i.Payments + i.BackCharged AS paid
      FROM APINV i LEFT JOIN p ON p.InvoiceID = i.InvoiceID
      WHERE i.Type IN ('S', 'R') AND rtrim(i.JobID) = ?1 AND rtrim(i.CostCode) = ?2),
c AS (SELECT *, CASE WHEN pay = 0 OR paid = gross THEN 1 WHEN gross - paid = wh THEN 2
                     WHEN appr - wh = pay THEN 3 ELSE 4 END AS pc FROM s),
f AS (SELECT *, CASE WHEN pay = 0 THEN 0 WHEN pc IN (2, 3) THEN pay ELSE pay + disc + rp END AS pamt,
             CASE WHEN pc IN (2, 3) THEN 'P' ELSE flag END AS pflag FROM c),
t AS (SELECT d.TotalAmount AS gross,
             COALESCE((SELECT SUM(AmountPaid) FROM APDETPMT s WHERE s.DetailID = d.DetailID), 0) AS paid
      FROM APDETAIL d JOIN APINV i ON i.InvoiceID = d.InvoiceID
      WHERE i.Type NOT IN ('S', 'R') AND rtrim(i.JobID) = ?1 AND rtrim(d.JobID) = ?1 AND rtrim(d.CostCode) = ?2)
SELECT (SELECT COALESCE(SUM(gross), 0) FROM f) + (SELECT COALESCE(SUM(gross), 0) FROM t),
       (SELECT COALESCE(SUM(wh), 0) FROM f), (SELECT COALESCE(SUM(rem), 0) FROM f), (SELECT COALESCE(SUM(bc), 0) FROM f),
       (SELECT COALESCE(SUM(gross - rem - b), 0) FROM f) + (SELECT COALESCE(SUM(paid), 0) FROM t),
       (SELECT COALESCE(SUM(CASE WHEN n >= 2 THEN amt ELSE pamt END), 0) FROM f) + (SELECT COALESCE(SUM(paid), 0) FROM t),
       (SELECT COALESCE(SUM(CASE WHEN pflag = 'P' THEN wh ELSE 0 END), 0) FROM f),
       (SELECT COALESCE(SUM(CASE WHEN pflag = 'P' THEN rem ELSE 0 END), 0) FROM f),
       (SELECT COALESCE(SUM(CASE WHEN pflag = 'P' THEN bc ELSE 0 END), 0) FROM f)
)SQL";

// Approved and internal orders together make up the changes, while pending ones are summed apart.
// A line without change orders still yields one row, with two zeros.
const char* kChangeSql = R"SQL(
SELECT COALESCE(SUM(CASE WHEN h.Status IN ('Approved', 'Internal') THEN d.BudgetRevisionAmt ELSE 0 END), 0),
       COALESCE(SUM(CASE WHEN h.Status = 'Pending' THEN d.BudgetRevisionAmt ELSE 0 END), 0)
FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID WHERE rtrim(d.JobID) = ?1 AND rtrim(d.CostCode) = ?2
)SQL";

// One subcontract line as the books have it. Lines() fills f in the slot order of Figures, so it
// compares directly with what Block reads from the export.
struct Line {
  std::string job, code;
  long long vendor;
  Figures f{};
};

// Every test builds its own demo company, prints the summary through Run, reads the export with
// Rows and compares it with the sums that Lines takes by SQL.
class SubStatDemo : public ::testing::Test {
 protected:
  fs::path root;
  klv_test::PrintedToFiles printed;
  // A read-only connection of the test's own, so the expected figures do not pass through the
  // report's code.
  sqlite3* db = nullptr;

  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so the template has to be a writable
    // array and not a string literal.
    char tmpl[] = "/tmp/klvsubdemoXXXXXX";
    root = ::mkdtemp(tmpl);
    demo::DemoOptions o;
    o.vendors = 12;
    o.invoices = 300;
    // The seed and the date below are fixed, which keeps the generated books from depending on the
    // day of the run.
    o.seed = 1;
    o.as_of = klv::rt::date(6, 25, 2026);
    o.admin_password = "demo-pass";
    o.clerk_password = "clerk-pass";
    o.password_iterations = 1000;
    demo::create_demo_company(root / "demo", klvap::with_history(o));
    klvap::InstallReportFrameServices();
    printed.install(root);
    USERID = "ADM";
    GLO::PrintPreview = 0;
    UNIVERSALREPORT = 0;
    // The module's state outlives a single test in the same process, so it is reset before the
    // report runs.
    klvap::subcontracts::SubStatModule() = {};
    // The company must exist by now, as the path is that of its database. If this assertion fails,
    // GoogleTest skips the test body but still calls TearDown.
    ASSERT_EQ(sqlite3_open_v2(klv::db::Database::path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  void TearDown() override {
    // Both users of the database file are closed before the directory is deleted. Closing a null
    // handle does nothing, so this also holds when SetUp stopped early.
    sqlite3_close(db);
    printed.restore();
    klvdata::close_company();
    // With an error code passed in, a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Runs a query that takes the job as ?1 and the cost code as ?2 and returns its first row as
  // integers. Without a row the result is empty, and the callers' at() then throws.
  std::vector<long long> Query(const char* sql, const std::string& job, const std::string& code) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_bind_text(st, 1, job.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<long long> out;
    if (sqlite3_step(st) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(st); ++i) out.push_back(sqlite3_column_int64(st, i));
    sqlite3_finalize(st);
    return out;
  }

  // Every subcontract line with its figures by SQL, in job and cost code order.
  std::vector<Line> Lines() {
    std::vector<Line> lines;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rtrim(JobID), rtrim(EntryMask), VendorNo, OriginalContract, CurrentBudget FROM JCCOST "
                       "WHERE CostType = 'S' AND VendorNo <> 0 ORDER BY rtrim(JobID), rtrim(EntryMask)",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      Line l;
      l.job = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      l.code = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      l.vendor = sqlite3_column_int64(st, 2);
      l.f[0] = sqlite3_column_int64(st, 3);
      l.f[2] = sqlite3_column_int64(st, 4);
      lines.push_back(l);
    }
    sqlite3_finalize(st);
    // The change orders and invoices are queried per line once the list is complete and its
    // statement finalized.
    for (Line& l : lines) {
      const auto co = Query(kChangeSql, l.job, l.code);
      l.f[1] = co.at(0);
      l.f[3] = co.at(1);
      const auto inv = Query(kInvoiceSql, l.job, l.code);
      for (std::size_t k = 0; k < 5; ++k) l.f[4 + k] = inv.at(k);   // billed gross .. net
      // The query has a single paid sum, which stands for gross and net alike. It is column 5,
      // after the five billed columns 0 to 4.
      l.f[10] = l.f[14] = inv.at(5);                                 // paid gross and net
      for (std::size_t k = 0; k < 3; ++k) l.f[11 + k] = inv.at(6 + k);  // paid withheld, remaining, back charges
      // The balances come last because they are computed from the slots filled above.
      Balance(l.f);
    }
    return lines;
  }
  // A balance is the current contract less the net amount and the back charges. With 100000
  // current, 60000 net billed and 500 back charges, slot 9 becomes 39500. Slot 15 does the same
  // with the paid figures.
  static void Balance(Figures& f) {
    f[9] = f[2] - f[8] - f[7];
    f[15] = f[2] - f[14] - f[13];
  }
  // Adds slot by slot, balances included. The callers run Balance on the finished sum, which gives
  // the same value because the formula is linear.
  static void Add(Figures& to, const Figures& f) {
    for (std::size_t k = 0; k < f.size(); ++k) to[k] += f[k];
  }

  // Stores the report's settings as an APLIMITS record, hands its number over in REPORTFILTER and
  // prints. A failed assertion leaves only this function, not the calling test.
  void Run(const char* format, const char* pagination) {
    APLIMITS.clear();
    APL.Report = "Subcontract Report";
    APL.ReportTitle = "Demo";
    APL.ReportFormat = format;
    APL.NameTo = pagination;
    APL.SelectedRef = 1;
    APL.PayStatusUnposted = 1;
    ASSERT_EQ(APLIMITS.add(), 0);
    REPORTFILTER = std::to_string(APL.LimitID);
    klv::ui::ScriptDriver s;
    klvap::PrintAPSubStatSummary();
    ASSERT_EQ(GLOBALRESPONSE, 1);
  }
  // Reads back the export left in RXQUEUE, whose records are numbered from 1. The tests compare
  // the clipped text with whole labels such as "Job Totals".
  static std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (long i = 1; i <= RXQUEUE.records(); ++i) {
      RXQUEUE.get(i);
      out.push_back(klv::rt::clip(RXQUEUE.buf.RXLINE.str()));
    }
    return out;
  }
};

TEST_F(SubStatDemo, EveryLineAndJobOfTheSummaryEqualsTheBooks) {
  const auto lines = Lines();
  // Guards against a comparison that passes because the books hold hardly any lines.
  ASSERT_GT(lines.size(), 20u);
  // The map sorts by job number in byte order, as the SQL does, so its entries can be matched one
  // by one with the printed job totals.
  std::map<std::string, Figures> jobs;
  Figures report{};
  for (const Line& l : lines) {
    Add(jobs[l.job], l.f);
    Add(report, l.f);
  }
  for (auto& [id, f] : jobs) Balance(f);
  Balance(report);

  Run("S", "J");
  const auto rows = Rows();
  std::vector<Figures> printedLines, printedJobs;
  Figures printedReport{};
  // Block reads the rows i + 1 to i + 4 after a totals label, so the bound keeps the last of them
  // inside the vector.
  for (std::size_t i = 0; i + 4 < rows.size(); ++i) {
    // A totals block starts on the row after its label and has the billed figures on its first row
    // and the paid ones on its second.
    if (rows[i] == "Job Totals") printedJobs.push_back(Block(rows, i + 1, 0, 1));
    if (rows[i] == "Report Totals") printedReport = Block(rows, i + 1, 0, 1);
    // A line's own block has the billed figures one row lower, so a first row without "Billed:"
    // tells it from a totals block.
    if (rows[i].rfind("Original Contract:\t", 0) == 0 && rows[i].find("Billed:") == std::string::npos &&
        rows[i - 1] != "Job Totals" && rows[i - 1] != "Report Totals")
      printedLines.push_back(Block(rows, i, 1, 2));
  }
  // The counts must agree before the loop below indexes both vectors. Matching by position also
  // checks the printed order of job and cost code.
  ASSERT_EQ(printedLines.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(printedLines[i], lines[i].f) << lines[i].job << " " << lines[i].code;
  ASSERT_EQ(printedJobs.size(), jobs.size());
  std::size_t j = 0;
  for (const auto& [id, f] : jobs) EXPECT_EQ(printedJobs[j++], f) << id;
  EXPECT_EQ(printedReport, report);
  // The books have what the figures are about: retention, back charges, several payments.
  EXPECT_NE(report[5], 0);
  // Slot 7 is the billed back charges and slot 10 the gross paid. Were they zero, the equalities
  // above would prove little about them.
  EXPECT_NE(report[7], 0);
  EXPECT_NE(report[10], 0);
}

TEST_F(SubStatDemo, EverySubcontractorsTotalsEqualTheBooks) {
  std::map<long long, Figures> subs;
  // A subcontractor may have lines on several jobs, so the figures are gathered by vendor number.
  for (const Line& l : Lines()) Add(subs[l.vendor], l.f);
  for (auto& [id, f] : subs) Balance(f);

  Run("T", "S");
  const auto rows = Rows();
  std::map<long long, Figures> printedSubs;
  for (std::size_t i = 0; i + 5 < rows.size(); ++i)
    if (rows[i] == "Totals for this Subcontractor") {
      // The row above the label identifies the subcontractor. Its seven cells are checked first
      // because the vendor number is read from the sixth.
      const auto head = Cells(rows[i - 1]);
      ASSERT_EQ(head.size(), 7u) << rows[i - 1];
      printedSubs[std::stoll(head[5])] = Block(rows, i + 1, 0, 1);
    }
  // Comparing whole maps also fails on a missing or an extra subcontractor, whatever the printed
  // order.
  EXPECT_EQ(printedSubs, subs);
  EXPECT_GT(subs.size(), 3u);
}

}  // namespace
}  // namespace sub_stat_demo_test

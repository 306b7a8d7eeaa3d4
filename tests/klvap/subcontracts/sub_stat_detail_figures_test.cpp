// The detailed subcontractor status report's figures against the demo company's books: the
// accrual calculation of every job against SQL over its cost lines and header (both "Field
// Reports are Current" settings), each user's own "Custom Accrual" row, the change orders
// of every cost code against SQL over the change-order lines, and the invoice rows of every
// subcontract line with the retention paid counted in what was paid.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_history.hpp"
#include "klvap/subcontracts/SubStatDetailFigures.hpp"
#include "klvap/subcontracts/SubStatFigures.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"

namespace sub_stat_detail_figures_test {
namespace {

using namespace klvdata;
using klvap::subcontracts::Accrual;
namespace fs = std::filesystem;

// Turns a decimal into whole hundredths, so 1234.50 gives 123450. The tests use it for percentages
// too, where 15.00 gives 1500.
long long Cents(const klv::rt::Dec& d) { return static_cast<long long>(d.units(2)); }

// a / b rounded half away from zero (b > 0).
long long RoundDiv(long long a, long long b) { return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)); }

// Gives every test a fresh demo company and a separate SQL connection to its database, so that
// changes one test makes to the books do not reach the next.
class DetailFigures : public ::testing::Test {
 protected:
  fs::path root;
  sqlite3* db = nullptr;

  void SetUp() override {
    char tmpl[] = "/tmp/klvsubdetXXXXXX";
    root = ::mkdtemp(tmpl);
    demo::DemoOptions o;
    o.vendors = 12;
    o.invoices = 300;
    o.seed = 1;
    // A fixed date and seed keep the generated books the same from run to run.
    o.as_of = klv::rt::date(6, 25, 2026);
    o.admin_password = "demo-pass";
    o.clerk_password = "clerk-pass";
    o.password_iterations = 1000;
    demo::create_demo_company(root / "demo", klvap::with_history(o));
    // The custom accrual row is kept per user, so a user has to be set before a test asks for one.
    USERID = "ADM";
    // Opened after the company is created, because the path refers to its database. The connection
    // only reads; changes in the tests go through the record files.
    ASSERT_EQ(sqlite3_open_v2(klv::db::Database::path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  void TearDown() override {
    // The connection and the company are closed before their directory is removed.
    sqlite3_close(db);
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // The rows of a query, every column as text.
  std::vector<std::vector<std::string>> Query(const std::string& sql, const std::vector<std::string>& args = {}) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // SQLite numbers its parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it copy the text.
    for (std::size_t i = 0; i < args.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::vector<std::string>> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        // A NULL column comes back as a null pointer, from which no string may be built, so it is
        // turned into an empty one.
        const auto* t = sqlite3_column_text(st, i);
        row.emplace_back(t != nullptr ? reinterpret_cast<const char*>(t) : "");
      }
      out.push_back(row);
    }
    sqlite3_finalize(st);
    return out;
  }
  // The first column of the first row as an integer, with 0 for no row, NULL or empty text.
  long long Number(const std::string& sql, const std::vector<std::string>& args) {
    const auto rows = Query(sql, args);
    return rows.empty() || rows[0].empty() || rows[0][0].empty() ? 0 : std::stoll(rows[0][0]);
  }
};

// The database keeps amounts as whole cents.
const char* kLineSql = R"SQL(
SELECT SUM(CostToDate + CommittedCost),
       SUM(CASE WHEN CurrentBudget > CostToDate + CommittedCost THEN CurrentBudget
                           ELSE CostToDate + CommittedCost END),
       SUM(CostToDate)
FROM JCCOST WHERE rtrim(JobID) = ?1
)SQL";

// Recomputes the accrual in whole cents from the header and the cost lines and compares it with
// AccrualOf, for each job that has cost lines and for both settings.
TEST_F(DetailFigures, AccrualOfEveryJobEqualsItsCostLinesAndHeaderUnderBothSettings) {
  const auto jobs = Query(
      "SELECT rtrim(JobID), CurrentContract, Billed "
      "FROM JCHEADER WHERE rtrim(JobID) IN (SELECT rtrim(JobID) FROM JCCOST) ORDER BY JobID");
  ASSERT_GE(jobs.size(), 2U);
  bool someProfit = false, someLoss = false;
  for (const long long current : {0LL, 1LL}) {
    for (const auto& j : jobs) {
      SCOPED_TRACE(j[0] + " field reports current " + std::to_string(current));
      const long long contract = std::stoll(j[1]), billed = std::stoll(j[2]);
      const auto lines = Query(kLineSql, {j[0]}).at(0);
      // Under setting 1 a job's projected cost is cost plus commitments; under 0 each line counts
      // its budget if that is larger. A line with budget 500, cost 300 and commitments 100 counts
      // 400 or 500.
      const long long projected = std::stoll(lines[current == 1 ? 0 : 1]), cost = std::stoll(lines[2]);
      // AccrualOf takes the number of the user's accrual row, so that row is prepared for this job
      // and setting first.
      const klv::rt::Long limit = klvap::subcontracts::CustomAccrualFor(j[0], current);
      ASSERT_NE(limit, 0);
      const Accrual a = klvap::subcontracts::AccrualOf(j[0], limit, current);
      EXPECT_EQ(Cents(a.contract), contract);
      EXPECT_EQ(Cents(a.GRANDBILLEDTODATE), billed);
      EXPECT_EQ(Cents(a.GRANDPROJECTED), projected);
      EXPECT_EQ(Cents(a.GRANDCOSTTODATE), cost);
      EXPECT_EQ(Cents(a.CONTRACTMINUSCOST), contract - projected);
      // The rate in hundredths of a percent, floored at 0.
      long long rate = contract != 0 ? RoundDiv(10000 * (contract - projected), contract) : 0;
      // A job projected to cost more than its contract gets no negative rate. It counts as the
      // loss case in the flag below.
      if (contract == 0 || rate < 0) rate = 0;
      (rate > 0 ? someProfit : someLoss) = true;
      // With a contract of 1000000 cents and 850000 projected, the rate is 10000 * 150000 /
      // 1000000 = 1500, which is 15.00 percent.
      EXPECT_EQ(Cents(a.PROFITRATE.dec()), rate);
      // The margin uses the rate already rounded to two decimals, not the exact fraction, so the
      // order of rounding matters. At rate 1500 and 400000 billed it is 60000.
      const long long margin = RoundDiv(rate * billed, 10000);
      EXPECT_EQ(Cents(a.BILLEDMARGIN), margin);
      // What is billed beyond cost and margin remains to accrue: 400000 billed, 300000 cost and
      // 60000 margin leave 40000.
      EXPECT_EQ(Cents(a.BALANCETOACCRUE), billed - cost - margin);
      // An rfind limited to position 0 tests only how the caption begins. Its numbers are checked
      // in full by the next test.
      EXPECT_EQ(a.LESSBILLEDMARGIN.rfind("(Subtract) Billed Margin (", 0), 0U);
    }
  }
  // Without both kinds of job in the books, either the rate or its floor at 0 would go untested.
  EXPECT_TRUE(someProfit);
  EXPECT_TRUE(someLoss);
}

TEST_F(DetailFigures, LessBilledMarginCaptionAndAZeroContract) {
  const std::string job = Query("SELECT rtrim(JobID) FROM JCCOST ORDER BY JobID LIMIT 1").at(0).at(0);
  // A job whose contract is 0 has neither a rate nor a margin.
  JCHEADER.clear();
  // The key is set after the clear, then the get loads the whole record, so the put below changes
  // just the two amounts.
  JCH.JobID = job;
  ASSERT_EQ(JCHEADER.get(JCHEADER.KeyJobID), 0);
  JCH.CurrentContract = 0;
  JCH.Billed = klv::rt::Dec::from_double(1234.5);
  ASSERT_EQ(JCHEADER.put(), 0);
  // The job's cost lines are untouched, so the projected cost remains while the contract to divide
  // by is 0.
  const Accrual a = klvap::subcontracts::AccrualOf(job, klvap::subcontracts::CustomAccrualFor(job, 0), 0);
  EXPECT_TRUE(a.PROFITRATE.dec().is_zero());
  EXPECT_TRUE(a.BILLEDMARGIN.is_zero());
  EXPECT_EQ(Cents(a.GRANDBILLEDTODATE), 123450);
  // The caption pads the rate with blanks and separates thousands with a blank, and it still shows
  // the billed amount when the rate is 0.
  EXPECT_EQ(a.LESSBILLEDMARGIN, "(Subtract) Billed Margin (  0.00% x 1 234.50):");
}

// Two users ask for a row, then the first asks again with another job and setting. That last call
// must reuse the first row and overwrite its contents.
TEST_F(DetailFigures, EachUserKeepsOwnCustomAccrualRow) {
  const auto jobs = Query("SELECT DISTINCT rtrim(JobID) FROM JCCOST ORDER BY 1 LIMIT 3");
  ASSERT_EQ(jobs.size(), 3U);
  USERID = "ADM";
  const klv::rt::Long adm = klvap::subcontracts::CustomAccrualFor(jobs[0][0], 0);
  // Switching USERID is all that separates the two users here, as the calls themselves name none.
  USERID = "CLK";
  const klv::rt::Long clk = klvap::subcontracts::CustomAccrualFor(jobs[1][0], 1);
  ASSERT_NE(adm, 0);
  ASSERT_NE(clk, 0);
  EXPECT_NE(adm, clk);
  USERID = "ADM";
  // The same number as before shows that the row was found again, although the job differs from
  // the first call.
  EXPECT_EQ(klvap::subcontracts::CustomAccrualFor(jobs[2][0], 1), adm);
  const auto rows = Query(
      "SELECT LimitID, rtrim(UserID), rtrim(JobFrom), rtrim(JobTo), FieldReportsCurrent, rtrim(FormatCode), SelectedJobs "
      "FROM JCLIMITS WHERE rtrim(Report) = 'Custom Accrual' ORDER BY LimitID");
  // Three calls but two rows: the repeated one added nothing.
  ASSERT_EQ(rows.size(), 2U);
  // The row holds the values of the latest call, jobs[2] and setting 1, with the one job as both
  // ends of the range. ADM asked first, so its row sorts first by number.
  EXPECT_EQ(rows[0], (std::vector<std::string>{std::to_string(adm), "ADM", jobs[2][0], jobs[2][0], "1", "D", "1"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{std::to_string(clk), "CLK", jobs[1][0], jobs[1][0], "1", "D", "1"}));
}

// Checks both the three totals by status and the listed rows, with their text, date and order.
TEST_F(DetailFigures, ChangeOrdersOfEveryCostCodeEqualTheirLines) {
  const auto codes = Query("SELECT DISTINCT rtrim(JobID), rtrim(CostCode) FROM JCCOD ORDER BY 1, 2");
  ASSERT_FALSE(codes.empty());
  // The status is bound as ?3, so one query serves the three totals. The CASE without ELSE yields
  // NULL for other statuses, which SUM skips, and COALESCE turns an empty sum into 0.
  const char* totals = R"SQL(
SELECT COALESCE(SUM(CASE WHEN h.Status = ?3 THEN d.BudgetRevisionAmt END), 0)
FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID WHERE rtrim(d.JobID) = ?1 AND rtrim(d.CostCode) = ?2
)SQL";
  bool listedSome = false;
  for (const auto& c : codes) {
    SCOPED_TRACE(c[0] + " " + c[1]);
    const auto co = klvap::subcontracts::ChangeOrdersOf(c[0], c[1]);
    EXPECT_EQ(Cents(co.approved), Number(totals, {c[0], c[1], "Approved"}));
    EXPECT_EQ(Cents(co.internal), Number(totals, {c[0], c[1], "Internal"}));
    EXPECT_EQ(Cents(co.pending), Number(totals, {c[0], c[1], "Pending"}));
    // The expected list puts approved orders first, then internal, then pending, each by day and
    // number. The day is the accept date, else the entry date, else the header's date. Number 7
    // with the text "Footing" reads "(7) Footing".
    const auto expected = Query(R"SQL(
SELECT rtrim(h.ChangeOrderID), substr(h.Status, 1, 1),
       CASE WHEN rtrim(d.CONumber) <> '' THEN '(' || rtrim(d.CONumber) || ') ' || rtrim(h.Description) ELSE rtrim(h.Description) END,
       d.BudgetRevisionAmt,
       CASE WHEN d.AcceptDate <> 0 THEN d.AcceptDate WHEN d.EntryDate <> 0 THEN d.EntryDate ELSE h.CODate END AS day
FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID
WHERE rtrim(d.JobID) = ?1 AND rtrim(d.CostCode) = ?2 AND h.Status IN ('Approved', 'Internal', 'Pending')
ORDER BY CASE h.Status WHEN 'Approved' THEN 0 WHEN 'Internal' THEN 1 ELSE 2 END, day, rtrim(d.CONumber)
)SQL",
                                {c[0], c[1]});
    // The loop below indexes both lists, so their sizes have to match first.
    ASSERT_EQ(co.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const auto& r = co.rows[i];
      // Query returns text, so amount and date are written as text as well. ACCEPTDATE is compared
      // with the day after its fallbacks, not with the bare accept date.
      EXPECT_EQ((std::vector<std::string>{r.CHANGEORDERID, r.STATUS, r.DESCRIPTION, std::to_string(Cents(r.BUDGETREVISIONAMT)),
                                          std::to_string(r.ACCEPTDATE)}),
                expected[i]);
      listedSome = true;
    }
  }
  // Fails if no change order was ever listed, in which case the row comparison would not have run.
  EXPECT_TRUE(listedSome);
}

// What a subcontract or retention invoice counts as paid when the retention paid is counted
// in it, by SQL: its pay case and the rows' paid amounts.
const char* kPaidSql = R"SQL(
WITH p AS (SELECT InvoiceID, SUM(RetentionPaid) rp FROM APINVPMT WHERE Posted = 1 GROUP BY InvoiceID)
SELECT i.InvoiceID,
       CASE WHEN i.Payments = 0 OR i.Payments + i.BackCharged + COALESCE(p.rp, 0) =
                 i.ApprovedAmount + i.BackCharged - (i.RetentionBillingsApplied - COALESCE(p.rp, 0)) THEN 1
            WHEN i.ApprovedAmount + i.BackCharged - (i.RetentionBillingsApplied - COALESCE(p.rp, 0))
                 - (i.Payments + i.BackCharged + COALESCE(p.rp, 0)) = i.Retention THEN 2
            WHEN i.ApprovedAmount - i.Retention = i.Payments THEN 3 ELSE 4 END,
       (i.Payments + i.BackCharged + COALESCE(p.rp, 0))
FROM APINV i LEFT JOIN p ON p.InvoiceID = i.InvoiceID WHERE i.Type IN ('S', 'R') ORDER BY i.InvoiceID
)SQL";

TEST_F(DetailFigures, SubcontractInvoicePaidCountsTheRetentionPaid) {
  // The columns are the invoice number, the pay case from 1 to 4 and the amount paid in cents. The
  // SQL takes the first case that matches, so 1 wins over 2 and 3.
  const auto expected = Query(kPaidSql);
  ASSERT_FALSE(expected.empty());
  bool withRetentionPaid = false;
  for (const auto& e : expected) {
    SCOPED_TRACE("invoice " + e[0]);
    APINV.clear();
    API.InvoiceID = std::stol(e[0]);
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    // The invoice is loaded first because its job and cost code are the arguments here. The last
    // argument, true, asks for the retention paid to be counted.
    const auto rows = klvap::subcontracts::InvoiceRows(API.JobID.str(), API.CostCode.str(), false, true);
    ASSERT_FALSE(rows.empty());
    // Paid is payments plus back charges plus the retention paid on posted payments: 90000, 5000
    // and 10000 cents give 105000.
    EXPECT_EQ(Cents(rows[0].PAID), std::stoll(e[2]));
    // The same rows with the default arguments, to see whether counting the retention makes a
    // difference.
    const auto summary = klvap::subcontracts::InvoiceRows(API.JobID.str(), API.CostCode.str());
    if (summary[0].PAID != rows[0].PAID) withRetentionPaid = true;
    // Cases 2 and 3 mark the invoice paid.
    if (e[1] == "2" || e[1] == "3") {
      EXPECT_EQ(rows[0].PAYSTATUSFLAG, "P");
    }
  }
  // At least one invoice must show a different amount, or the flag could be ignored without this
  // test noticing.
  EXPECT_TRUE(withRetentionPaid);
}

}  // namespace
}  // namespace sub_stat_detail_figures_test

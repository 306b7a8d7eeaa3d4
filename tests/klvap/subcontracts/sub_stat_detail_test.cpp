// The detailed subcontractor status report over the demo company: every job's exported
// totals against SQL over the invoices, their payments and the change orders by the
// report's own rules, the export rows cell by cell (accrual rows ahead of a job's title,
// twelve-cell invoice and payment rows, the closing rows), the printed page text, the
// materials layout and a PDF-only run.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "demo/demo_history.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/subcontracts/SubStatDetail.hpp"
#include "klvap/subcontracts/SubStatFormats.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "../printer_fixture.hpp"

namespace sub_stat_detail_test {
namespace {

using namespace klvdata;
namespace fs = std::filesystem;

long long Cents(std::string s) {
  std::string digits;
  for (char c : s)
    if (c != ',' && c != '.') digits += c;
  return digits.empty() ? 0 : std::stoll(digits);
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> out(1);
  for (char c : row) {
    if (c == '\t') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// A job's billed and paid figures by SQL (cents), by the detailed report's rules: a
// subcontract or retention invoice's gross with its surcharge, its paid case judged with the
// retention paid counted as paid; a trade invoice by its lines on the job's subcontract
// lines. Columns: billed gross, withheld, remaining, back charges, net; paid gross (= paid
// net), paid withheld, remaining, back charges.
const char* kJobSql = R"SQL(
WITH l AS (SELECT DISTINCT rtrim(JobID) job, rtrim(EntryMask) code FROM JCCOST
           WHERE CostType = 'S' AND VendorNo <> 0 AND rtrim(JobID) = ?1),
p AS (SELECT InvoiceID, SUM(RetentionPaid) rp, COUNT(*) n, SUM(AmountPaid + RetentionPaid) amt
      FROM APINVPMT WHERE Posted = 1 GROUP BY InvoiceID),
s AS (SELECT i.ApprovedAmount + i.BackCharged - (i.RetentionBillingsApplied - COALESCE(p.rp, 0)) AS gross,
             i.WCSurchargeAmount AS wc, i.Retention AS wh, i.Retention - i.RetentionBillingsApplied AS rem,
             i.BackCharged + i.WCSurchargeAmount AS bc, i.BackCharged AS b, i.Payments AS pay,
             i.DiscountTaken AS disc, COALESCE(p.rp, 0) AS rp, COALESCE(p.n, 0) AS n, COALESCE(p.amt, 0) AS amt,
             i.ApprovedAmount AS appr, i.PayStatusFlag AS flag,
             i.Payments + i.BackCharged + COALESCE(p.rp, 0) AS paid
      FROM APINV i JOIN l ON rtrim(i.JobID) = l.job AND rtrim(i.CostCode) = l.code
      LEFT JOIN p ON p.InvoiceID = i.InvoiceID WHERE i.Type IN ('S', 'R')),
c AS (SELECT *, CASE WHEN pay = 0 OR paid = gross THEN 1 WHEN gross - paid = wh THEN 2
                     WHEN appr - wh = pay THEN 3 ELSE 4 END AS pc FROM s),
f AS (SELECT *, CASE WHEN pay = 0 THEN 0 WHEN pc IN (2, 3) THEN pay ELSE pay + disc + rp END AS pamt,
             CASE WHEN pc IN (2, 3) THEN 'P' ELSE flag END AS pflag FROM c),
t AS (SELECT d.TotalAmount AS gross,
             COALESCE((SELECT SUM(AmountPaid) FROM APDETPMT s WHERE s.DetailID = d.DetailID), 0) AS paid
      FROM APDETAIL d JOIN APINV i ON i.InvoiceID = d.InvoiceID
      JOIN l ON rtrim(i.JobID) = l.job AND rtrim(d.JobID) = l.job AND rtrim(d.CostCode) = l.code
      WHERE i.Type NOT IN ('S', 'R'))
SELECT (SELECT COALESCE(SUM(gross + wc), 0) FROM f) + (SELECT COALESCE(SUM(gross), 0) FROM t),
       (SELECT COALESCE(SUM(wh), 0) FROM f), (SELECT COALESCE(SUM(rem), 0) FROM f), (SELECT COALESCE(SUM(bc), 0) FROM f),
       (SELECT COALESCE(SUM(gross - rem - b), 0) FROM f) + (SELECT COALESCE(SUM(paid), 0) FROM t),
       (SELECT COALESCE(SUM(CASE WHEN n >= 2 THEN amt ELSE pamt END), 0) FROM f) + (SELECT COALESCE(SUM(paid), 0) FROM t),
       (SELECT COALESCE(SUM(CASE WHEN pflag = 'P' THEN wh ELSE 0 END), 0) FROM f),
       (SELECT COALESCE(SUM(CASE WHEN pflag = 'P' THEN rem ELSE 0 END), 0) FROM f),
       (SELECT COALESCE(SUM(CASE WHEN pflag = 'P' THEN bc ELSE 0 END), 0) FROM f),
       (SELECT COALESCE(SUM(x.OriginalContract), 0) FROM (SELECT OriginalContract, MIN(RecordID) FROM JCCOST
          WHERE CostType = 'S' AND VendorNo <> 0 AND rtrim(JobID) = ?1 GROUP BY rtrim(EntryMask)) x),
       (SELECT COALESCE(SUM(x.CurrentBudget), 0) FROM (SELECT CurrentBudget, MIN(RecordID) FROM JCCOST
          WHERE CostType = 'S' AND VendorNo <> 0 AND rtrim(JobID) = ?1 GROUP BY rtrim(EntryMask)) x)
)SQL";

class SubStatDetail : public ::testing::Test {
 protected:
  fs::path root;
  klv_test::PrintedToFiles printed;
  sqlite3* db = nullptr;

  void SetUp() override {
    char tmpl[] = "/tmp/klvsubdetrXXXXXX";
    root = ::mkdtemp(tmpl);
    demo::DemoOptions o;
    o.vendors = 12;
    o.invoices = 300;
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
    klvap::subcontracts::SubStatModule() = {};
    ASSERT_EQ(sqlite3_open_v2(klv::db::Database::path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  void TearDown() override {
    sqlite3_close(db);
    printed.restore();
    UNIVERSALREPORT = 0;
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  std::vector<long long> Query(const char* sql, const std::string& job) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_bind_text(st, 1, job.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<long long> out;
    if (sqlite3_step(st) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(st); ++i) out.push_back(sqlite3_column_int64(st, i));
    sqlite3_finalize(st);
    return out;
  }

  void Run(const char* format, const char* pagination, bool accrual, bool materials = false) {
    APLIMITS.clear();
    APL.Report = "Subcontract Report";
    APL.ReportTitle = "Detail";
    APL.ReportFormat = format;
    APL.NameTo = pagination;
    APL.SelectedRef = 1;
    APL.PayStatusUnposted = 1;
    APL.Overpayments = accrual ? 1 : 0;
    APL.DuplicateAmount = materials ? 1 : 0;
    ASSERT_EQ(APLIMITS.add(), 0);
    REPORTFILTER = std::to_string(APL.LimitID);
    klv::ui::ScriptDriver s;
    klvap::PrintAPSubStatDetail();
    ASSERT_EQ(GLOBALRESPONSE, 1);
  }
  static std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (long i = 1; i <= RXQUEUE.records(); ++i) {
      RXQUEUE.get(i);
      out.push_back(klv::rt::clip(RXQUEUE.buf.RXLINE.str()));
    }
    return out;
  }
  std::string PrintedText() {
    if (printed.printer->jobs().empty()) return "";
    return klv_test::squeeze_blanks(klv_test::pdf_layout_text(printed.printer->jobs().back().path));
  }
};

TEST_F(SubStatDetail, EveryJobsTotalsEqualTheBooks) {
  Run("D", "J", false);
  const auto rows = Rows();
  int jobs = 0;
  for (std::size_t i = 0; i + 3 < rows.size(); ++i) {
    if (Cells(rows[i])[0] != "Job Totals") continue;
    // The job is named by the last title row before its totals.
    std::string job;
    for (std::size_t k = i; k-- > 0;)
      if (rows[k] == "Detailed Subcontractor Status Report") {
        job = Cells(rows[k + 2]).at(5);
        break;
      }
    SCOPED_TRACE(job);
    const auto want = Query(kJobSql, job);
    const auto billed = Cells(rows[i + 1]), paid = Cells(rows[i + 2]), current = Cells(rows[i + 3]);
    ASSERT_EQ(billed.size(), 10U) << rows[i + 1];
    ASSERT_EQ(billed[3], "Billed:");
    ASSERT_EQ(paid[3], "Paid:");
    EXPECT_EQ(Cents(billed[1]), want[9]);   // original contract
    EXPECT_EQ(Cents(current[1]), want[10]);  // current contract
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(Cents(billed[4 + k]), want[k]) << "billed " << k;
    EXPECT_EQ(Cents(billed[9]), want[10] - want[4] - want[3]);  // balance
    EXPECT_EQ(Cents(paid[4]), want[5]);
    EXPECT_EQ(Cents(paid[8]), want[5]);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(Cents(paid[5 + k]), want[6 + k]) << "paid " << k;
    EXPECT_EQ(Cents(paid[9]), want[10] - want[5] - want[8]);
    ++jobs;
  }
  EXPECT_GT(jobs, 3);
}

TEST_F(SubStatDetail, ExportRowsByCell) {
  Run("A", "J", true);
  const auto rows = Rows();
  ASSERT_GT(rows.size(), 20U);
  // A job starts with its twelve accrual rows, then the company, the title, an empty row and
  // the job row.
  ASSERT_EQ(rows[0], "\t\t\t\t\t\tSubcontractor Accrual Calculation");
  EXPECT_EQ(Cells(rows[1]).at(5), "Revised Contract Price:");
  EXPECT_EQ(Cells(rows[5]).at(5), "Profit Rate:");
  EXPECT_EQ(Cells(rows[9]).at(5).rfind("(Subtract) Billed Margin (", 0), 0U);
  EXPECT_EQ(Cells(rows[10]).at(5), "Balance To Accrue:");
  EXPECT_EQ(rows[11], "");
  EXPECT_EQ(rows[12], klv::rt::clip(COMPANYNAME.str()));
  EXPECT_EQ(rows[13], "Detailed Subcontractor Status Report");
  EXPECT_EQ(rows[14], "");
  EXPECT_EQ(Cells(rows[15]).size(), 7U);
  // The cost code rows: three heads over five-cell change-order rows.
  EXPECT_EQ(Cells(rows[16]).size(), 11U);
  EXPECT_EQ(Cells(rows[16]).at(6), "Phone:");
  EXPECT_EQ(Cells(rows[17]).at(0), "Contract Change Orders");
  EXPECT_EQ(Cells(rows[18]).at(0), "ID");
  EXPECT_EQ(Cells(rows[18]).at(2), "Amount");
  EXPECT_EQ(Cells(rows[19]).at(1), "Orig. Contract:");
  int invoices = 0, payments = 0, multiple = 0, heads = 0, changes = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto c = Cells(rows[i]);
    if (c.size() == 12 && c[1] == "Invoice #") {
      ++heads;
      EXPECT_EQ(c[11], "Balance");
      EXPECT_EQ(rows[i - 1], "\t\t\t\t\tRetention");
    } else if (c.size() == 12 && c[0].empty() && !c[1].empty()) {
      ++invoices;
      EXPECT_FALSE(c[11].empty());
      if (c[9] == "Multiple...") {
        ++multiple;
        EXPECT_EQ(c[10], "0.00");
      }
    } else if (c.size() == 12 && c[1].empty()) {
      ++payments;
      EXPECT_FALSE(c[9].empty());
      EXPECT_FALSE(c[10].empty());
      EXPECT_FALSE(c[11].empty());
    } else if (c.size() == 5 && (c[1] == "A" || c[1] == "I" || c[1] == "P")) {
      ++changes;
    }
  }
  EXPECT_GT(heads, 0);
  EXPECT_GT(invoices, heads - 1);
  EXPECT_GT(multiple, 0);
  EXPECT_GE(payments, 2 * multiple);
  EXPECT_GT(changes, 0);
  // The closing rows.
  std::size_t at = 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == "Report Parameters:") at = i;
  ASSERT_GT(at, 3U);
  EXPECT_EQ(rows[at - 1], "");
  EXPECT_EQ(rows[at - 2], "Change Order Status Codes:  P - Pending approval,  I - Internal,  A - Approved");
  EXPECT_EQ(rows[at - 3], "");
  EXPECT_EQ(Cells(rows[at - 8]).at(0), "Report Totals");
  EXPECT_EQ(Cells(rows[at - 5]).at(0), "Current Contract:");
}

TEST_F(SubStatDetail, PrintedPagesByJobAndByVendorWithMaterials) {
  Run("A", "J", true);
  std::string text = PrintedText();
  for (const char* s : {"Detailed Subcontractor Status Report", "Subcontractor Accrual Calculation", "Balance To Accrue:",
                        "Contract Change Orders", "Original Contract:", "Current Contract:", "Invoice #",
                        "Reference", "Subcontract Totals", "Job Totals", "Report Totals", "Current Budget:",
                        "Change Order Status Codes: P - Pending approval, I - Internal, A - Approved", "Page:"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
  EXPECT_NE(text.find("Job "), std::string::npos);

  Run("D", "S", false, true);
  text = PrintedText();
  EXPECT_NE(text.find("Detailed Material Code Status Report"), std::string::npos);
  EXPECT_NE(text.find("Totals for this Vendor"), std::string::npos);
  EXPECT_EQ(text.find("Withheld"), std::string::npos);
  EXPECT_EQ(text.find("Subcontractor Accrual Calculation"), std::string::npos);
  EXPECT_NE(text.find("Vendor "), std::string::npos);
  // Each subcontractor's totals follow a rule of 200 dashes.
  const auto rows = Rows();
  int exported = 0;
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (Cells(rows[i])[0] == "Totals for this Subcontractor") {
      ++exported;
      EXPECT_EQ(rows[i - 1], std::string(200, '-'));
    }
  EXPECT_GT(exported, 0);
}

TEST_F(SubStatDetail, PdfOnlyRunWritesTheFileAndPrintsNothing) {
  UNIVERSALREPORT = 1;
  GLO::PrintPreview = 1;
  const fs::path pdf = root / "detail.pdf";
  PDFFILENAME = pdf.string();
  Run("D", "J", false);
  EXPECT_TRUE(printed.printer->jobs().empty());
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = klv_test::squeeze_blanks(klv_test::pdf_layout_text(pdf));
  EXPECT_NE(text.find("Report Totals"), std::string::npos);
}

}  // namespace
}  // namespace sub_stat_detail_test

// The subcontract review: the form's figures and invoice list for one cost row (trade,
// subcontract and retention payment invoices, lines and their payment shares, back
// charges, change orders by status), the same figures over every subcontract of the demo
// against SQL sums of their own, the form's OK writing nothing, and the browse's
// manager filter with its check box.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "klvap/subcontracts/SubReview.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"
#include "support/demo_fixture.hpp"

namespace sub_review_test {
namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using klvap::subcontracts::ReviewFigures;
using klvap::subcontracts::ReviewFiguresOf;
using klvap::subcontracts::ReviewInvoice;

// "1234.50": the amount with its two places.
std::string money(const klvap::subcontracts::ReviewAmount& a) {
  // The amount is handled as whole cents, with the sign taken off first and put back in front, so
  // minus five cents reads "-0.05". Dividing the signed value would lose the sign of an amount
  // under one unit.
  const auto u = static_cast<long long>(a.units());
  const long long whole = (u < 0 ? -u : u);
  // The two cent digits are written separately to keep a leading zero: 150500 gives 1505, then 0
  // and 0, and 5 gives "0.05".
  return (u < 0 ? "-" : "") + std::to_string(whole / 100) + "." + std::to_string(whole % 100 / 10) +
         std::to_string(whole % 10);
}

// Works on an empty company holding vendor 5 and one subcontract row, 04200S of job 100000. The
// helpers fill the global record buffers (JCC, API, APD and the others) and add from them, so each
// one leaves its last record in the buffer. An ASSERT that fails inside a helper ends that helper,
// not the test that called it.
class SubReviewTest : public klv_test::CompanyTest {
 protected:
  SubReviewTest() : klv_test::CompanyTest("klvsubrev") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    APVENDOR.clear();
    APV.VendorID = 5;
    // Longer than the review shows, so the tests can check where the name is cut.
    APV.VendorName = "Brickwork Partners of the Greater Metropolitan Area";
    ASSERT_EQ(APVENDOR.add(), 0);
    // The 60,000 budget is the base of the remaining amount checked later: 60000 - 10120 = 49880.
    cost_row("100000", "04200S", 5, "60000");
  }
  static void cost_row(const char* job, const char* code, klv::rt::Long vendor, const char* budget) {
    JCCOST.clear();
    JCC.JobID = job;
    // The code is stored twice: "04200S" gives "04200" here and the whole text in EntryMask.
    // Invoices, their lines and change orders name the row by the whole text.
    JCC.CostCode = std::string(code).substr(0, 5);
    JCC.EntryMask = code;
    JCC.RecordID = std::string(job) + code;
    JCC.CostType = "S";
    JCC.VendorNo = vendor;
    JCC.OriginalContract = budget;
    JCC.CurrentBudget = budget;
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  }
  // Sets the common header fields, then runs `change` just before the add, so a test can set
  // amounts or replace a default. Posted is 1 unless the callback says otherwise.
  static void invoice(klv::rt::Long id, const char* type, const char* job, const char* code,
                      const std::function<void()>& change) {
    APINV.clear();
    API.InvoiceID = id;
    API.Type = type;
    API.InvoiceNo = "INV-" + std::to_string(id);
    // Derived from the id so that each invoice has its own date: invoice 10 gets 80010, which the
    // list check expects.
    API.InvoiceDate = 80000 + id;
    API.JobID = job;
    API.CostCode = code;
    API.Posted = 1;
    change();
    ASSERT_EQ(APINV.add(), 0) << APINV.error();
  }
  // Adds one line to an invoice of job 100000. An empty `paid` stores no payment record at all,
  // which is a different case from a payment of zero.
  static void line(klv::rt::Long invoice, const char* code, const char* amount, const char* paid) {
    APDETAIL.clear();
    APD.InvoiceID = invoice;
    APD.JobID = "100000";
    APD.CostCode = code;
    APD.Amount = amount;
    APD.TotalAmount = amount;
    ASSERT_EQ(APDETAIL.add(), 0);
    if (std::string(paid).empty()) return;
    APDETPMT.clear();
    // The payment is tied to its line by the id left in APD after the add, so the line has to be
    // stored first.
    APDP.DetailID = APD.DetailID;
    APDP.AmountPaid = paid;
    ASSERT_EQ(APDETPMT.add(), 0);
  }
  // The status goes on the change order's header and the amount on its line, joined by COID. The
  // status is stored as given, trailing space and letter case included, because the tests depend
  // on both.
  static void change_order(const char* status, const char* code, const char* amount) {
    JCCOH_FILE.clear();
    JCCOH.JobID = "100000";
    JCCOH.Status = status;
    ASSERT_EQ(JCCOH_FILE.add(), 0);
    JCCOD_FILE.clear();
    JCCOD.COID = JCCOH.COID;
    JCCOD.JobID = "100000";
    JCCOD.CostCode = code;
    JCCOD.BudgetRevisionAmt = amount;
    ASSERT_EQ(JCCOD_FILE.add(), 0);
  }
  // ReviewFiguresOf takes no arguments and works from the cost row in JCC, so the row is looked up
  // and copied there first. If nothing matches, JCC stays cleared.
  static ReviewFigures figures_of(const char* job, const char* code) {
    JCCOST.clear();
    for (const auto& r : klv::db::rows(JCCOST, JCCOST.KeyJobCodeType, std::string(job), std::string(code))) JCC = r;
    return ReviewFiguresOf();
  }
};

TEST_F(SubReviewTest, AnEmptySubcontractShowsZerosAndItsWholeContractToBill) {
  // Vendor 0 stands for a row not let to anyone, which the review has to put into words instead of
  // looking up a name.
  cost_row("100000", "05100S", 0, "1234.50");
  const ReviewFigures f = figures_of("100000", "05100S");
  EXPECT_EQ(clip(f.VendorName.str()), "Not yet assigned");
  EXPECT_TRUE(f.Invoices.empty());
  EXPECT_EQ(klvap::subcontracts::ReviewCountText(0), "0 Records");
  EXPECT_EQ(klvap::subcontracts::ReviewCountText(1), "1 Record");
  // With nothing billed, the remaining amount is the whole budget.
  EXPECT_EQ(money(f.GrossRemaining), "1234.50");
  for (const auto* a : {&f.GTUnpaid, &f.GTTotal, &f.GrossBilled, &f.Backcharges, &f.TotalRet, &f.PendingChangeOrders})
    EXPECT_TRUE(a->is_zero());
}

TEST_F(SubReviewTest, FiguresAndListFollowEachKindOfInvoice) {
  // A subcontract invoice with back charges, retention and payments in every state.
  invoice(10, "S", "100000", "04200S", [] {
    // The amounts differ from one another so that a figure built from the wrong field gives a
    // wrong sum instead of passing by chance.
    API.ApprovedAmount = "10000";
    API.Retention = "1000";
    API.RetentionBillingsApplied = "300";
    API.RetentionToBePosted = "200";
    API.Payments = "5000";
    API.PendingPayments = "2000";
    API.BackCharged = "100";
    API.WCSurchargeAmount = "20";
  });
  line(10, "04200S", "50", "40");  // a line on the subcontract's own invoice too
  // A retention payment invoice: only the Ret. Billings row.
  invoice(11, "R", "100000", "04200S", [] {
    API.ApprovedAmount = "700";
    API.Payments = "400";
    API.PendingPayments = "100";
    // A retention on a retention payment invoice must not reach the withheld retention; if it did,
    // that figure would be 1007.00 instead of 1000.00.
    API.Retention = "7";
  });
  // A trade invoice naming the row in its header with its lines elsewhere: nowhere.
  invoice(12, "T", "100000", "04200S", [] { API.ApprovedAmount = "999"; });
  // A trade invoice comes into the review through its lines. This one's only line is on another
  // code, so invoice 12 must be missing from the list although its header names the row.
  line(12, "09900L", "999", "");
  // A trade invoice with two lines on the row, paid in part, and a header elsewhere.
  invoice(9, "T", "100000", "", [] {
    // The header amount is far above the two lines' 500 so that the list shows which source each
    // column uses.
    API.ApprovedAmount = "1500";
    API.Retention = "15";
    API.BackCharged = "5";
  });
  line(9, "04200S", "300", "100");
  line(9, "04200S", "200", "50");
  // An invoice of another cost row.
  invoice(13, "S", "100000", "05100S", [] { API.ApprovedAmount = "777"; });
  change_order("Approved", "04200S", "4000");
  change_order("Pending", "04200S", "900");
  // Trailing spaces do not matter but letter case does: 900 + 11 = 911 is pending, while the 13
  // under "pending" is left out, as are the approved 4000 and the 17 of the other row.
  change_order("Pending ", "04200S", "11");
  change_order("pending", "04200S", "13");
  change_order("Pending", "05100S", "17");

  const ReviewFigures f = figures_of("100000", "04200S");
  // The name is cut at 35 characters.
  EXPECT_EQ(clip(f.VendorName.str()), "Brickwork Partners of the Greater M");
  EXPECT_EQ(money(f.PendingChangeOrders), "911.00");
  // Only the subcontract invoice counts here: 1000 withheld, 300 of it already billed, 700
  // remaining. The 15 on trade invoice 9 and the 7 on invoice 11 stay out.
  EXPECT_EQ(money(f.WithheldRet), "1000.00");
  EXPECT_EQ(money(f.BilledRet), "300.00");
  EXPECT_EQ(money(f.RemainingRet), "700.00");
  // Approved 10000 + back charge 100 + surcharge 20. The 50 on the invoice's own line is not
  // added, and neither is the retention payment's 700.
  EXPECT_EQ(money(f.GrossBilled), "10120.00");
  EXPECT_EQ(money(f.GrossRemaining), "49880.00");
  EXPECT_EQ(money(f.Backcharges), "120.00");
  // Net: unpaid 10000 - 1000 - 5000 - 2000; retention unpaid 700, scheduled 200, paid 300.
  EXPECT_EQ(money(f.UnpaidNet), "2000.00");
  EXPECT_EQ(money(f.ScheduledNet), "2000.00");
  EXPECT_EQ(money(f.PaidNet), "5000.00");
  EXPECT_EQ(money(f.TotalNet), "9000.00");
  // The withheld 1000 less the 300 applied. The 200 scheduled is shown in its own figure and is
  // not taken off here.
  EXPECT_EQ(money(f.UnpaidRetention), "700.00");
  EXPECT_EQ(money(f.ScheduledRetention), "200.00");
  EXPECT_EQ(money(f.PaidRetention), "300.00");
  EXPECT_EQ(money(f.TotalRetention), "1000.00");
  // Net, retention and back charges together: 2000 + 700 + 120. The back charges join the unpaid
  // and the total figures, but not scheduled (2000 + 200) or paid (5000 + 300).
  EXPECT_EQ(money(f.GTUnpaid), "2820.00");
  EXPECT_EQ(money(f.GTScheduled), "2200.00");
  EXPECT_EQ(money(f.GTPaid), "5300.00");
  // 9000 net + 1000 retention + 120 back charges, which equals the gross billed.
  EXPECT_EQ(money(f.GTTotal), "10120.00");
  // The retention payment invoice alone: 700 approved - 400 paid - 100 pending.
  EXPECT_EQ(money(f.UnpaidRet), "200.00");
  EXPECT_EQ(money(f.ScheduledRet), "100.00");
  EXPECT_EQ(money(f.PaidRet), "400.00");
  EXPECT_EQ(money(f.TotalRet), "700.00");

  // The list by invoice id: the trade invoice once with its two lines, the subcontract
  // invoice with its line on top of its header.
  ASSERT_EQ(f.Invoices.size(), 3u);
  const ReviewInvoice& trade = f.Invoices[0];
  EXPECT_EQ(trade.LDQRecord, 9);
  // Net and payments come from the lines on this row, 300 + 200 and 100 + 50. Gross, retention and
  // back charge come from the header, so gross is 1500 + 5.
  EXPECT_EQ(money(trade.LDQNet), "500.00");
  EXPECT_EQ(money(trade.LDQPayments), "150.00");
  EXPECT_EQ(money(trade.LDQGross), "1505.00");
  EXPECT_EQ(money(trade.LDQRetention), "15.00");
  EXPECT_EQ(money(trade.LDQBackcharge), "5.00");
  const ReviewInvoice& sub = f.Invoices[1];
  EXPECT_EQ(sub.LDQRecord, 10);
  EXPECT_EQ(clip(sub.LDQInvoice.str()), "INV-10");
  EXPECT_EQ(sub.LDQDate, 80010);
  EXPECT_EQ(money(sub.LDQGross), "10120.00");
  EXPECT_EQ(money(sub.LDQBackcharge), "120.00");
  // For a subcontract invoice the header and its lines on the row add up: 10000 + 50 net and 5000
  // + 40 paid. The gross above stays with the header amounts.
  EXPECT_EQ(money(sub.LDQNet), "10050.00");
  EXPECT_EQ(money(sub.LDQPayments), "5040.00");
  EXPECT_EQ(money(sub.LDQRetRec), "300.00");
  EXPECT_TRUE(sub.LDQQuantity.is_zero());
  EXPECT_EQ(f.Invoices[2].LDQRecord, 11);
  EXPECT_EQ(money(f.Invoices[2].LDQNet), "700.00");
}

TEST(SubReviewOrder, TheCheckBoxAndTheEmployeeChooseTheOrder) {
  using klvap::subcontracts::ReviewOrder;
  // With the box ticked and an employee given, the last two flags choose among 1, 2 and 3, where 3
  // is both at once.
  EXPECT_EQ(ReviewOrder(true, "*12*", true, false), 1);
  EXPECT_EQ(ReviewOrder(true, "*12*", false, true), 2);
  EXPECT_EQ(ReviewOrder(true, "*12*", true, true), 3);
  // Order 4 applies when the box is cleared, whatever the flags say, and also when there is no
  // employee text; text of blanks counts as none.
  EXPECT_EQ(ReviewOrder(false, "*12*", true, true), 4);
  EXPECT_EQ(ReviewOrder(true, "", true, false), 4);
  EXPECT_EQ(ReviewOrder(true, "         ", true, false), 4);
}

// Over the demo: every subcontract cost row's figures against SQL sums of its own.
class SubReviewDemoTest : public ::testing::Test {
 protected:
  std::filesystem::path root;
  // A second, read-only connection to the same database, so the expected sums do not pass through
  // the file layer being tested.
  sqlite3* db = nullptr;
  void SetUp() override {
    root = klv_test::make_temp_folder("klvsubrevdemo");
    // The test opens a copy in a temporary folder, which leaves the demo company itself untouched.
    klv_test::copy_demo_company(root / "demo");
    klvdata::open_company(root / "demo");
    // Has to follow open_company, since the path asked for here is that of the company just
    // opened.
    ASSERT_EQ(sqlite3_open_v2(klv::db::Database::path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  void TearDown() override {
    // The connection is closed before the company and before the folder is removed, because an
    // open database file can block the removal on Windows. The error code keeps a failed removal
    // from throwing.
    sqlite3_close(db);
    klvdata::close_company();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // One whole number (cents, a count) of a query with the job and cost code bound.
  std::int64_t sum(const std::string& sql, const std::string& job, const std::string& code) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << " " << sql;
    // SQLite copies the text when told it is transient. The numbered parameters ?1 and ?2 may
    // occur several times in one query, so these two bindings also serve the queries joined from
    // several parts.
    sqlite3_bind_text(st, 1, job.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    std::int64_t v = 0;
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
  }
};

TEST_F(SubReviewDemoTest, EverySubcontractsFiguresEqualTheSqlSums) {
  // The stored text is trimmed in SQL because the job and code bound to the query are clipped.
  const std::string on_row = " FROM APINV WHERE RTRIM(JobID) = ?1 AND RTRIM(CostCode) = ?2";
  const std::string lines_on_row = " FROM APDETAIL d WHERE RTRIM(d.JobID) = ?1 AND RTRIM(d.CostCode) = ?2";
  const auto header = [&](const char* type, const std::string& expr) {
    return "SELECT COALESCE(SUM(" + expr + "), 0)" + on_row + " AND Type = '" + type + "'";
  };
  int rows = 0, with_invoices = 0, with_pending = 0;
  JCCOST.clear();
  // Setting the key without a value starts before its first row, and next() then walks all cost
  // rows in key order.
  for (int rc = JCCOST.set(JCCOST.KeyJobCodeType); rc == 0 && JCCOST.next() == 0;) {
    if (JCC.CostType.str() != "S") continue;
    ++rows;
    const std::string job = clip(JCC.JobID.str()), code = clip(JCC.EntryMask.str());
    SCOPED_TRACE(job + " " + code);
    // The review works on the global buffer, so the row is kept and put back after the call. The
    // walk and the budget check below then do not depend on what the call leaves in JCC.
    const JCCOST_Record row = JCC;
    const ReviewFigures f = ReviewFiguresOf();
    JCC = row;
    // Amounts are compared as whole cents, the same unit the SQL sums return, so no rounding comes
    // in.
    const auto is = [](const klvap::subcontracts::ReviewAmount& a) { return a.units(); };
    EXPECT_EQ(is(f.UnpaidNet), sum(header("S", "ApprovedAmount - Retention - Payments - PendingPayments"), job, code));
    EXPECT_EQ(is(f.UnpaidRetention), sum(header("S", "Retention - RetentionBillingsApplied"), job, code));
    EXPECT_EQ(is(f.ScheduledRetention), sum(header("S", "RetentionToBePosted"), job, code));
    EXPECT_EQ(is(f.PaidRetention), sum(header("S", "RetentionBillingsApplied"), job, code));
    EXPECT_EQ(is(f.TotalRetention), sum(header("S", "Retention"), job, code));
    EXPECT_EQ(is(f.ScheduledNet), sum(header("S", "PendingPayments"), job, code));
    EXPECT_EQ(is(f.PaidNet), sum(header("S", "Payments"), job, code));
    EXPECT_EQ(is(f.TotalNet), sum(header("S", "ApprovedAmount - Retention"), job, code));
    const std::int64_t back = sum(header("S", "BackCharged + WCSurchargeAmount"), job, code);
    EXPECT_EQ(is(f.Backcharges), back);
    EXPECT_EQ(is(f.GrossBilled), sum(header("S", "ApprovedAmount"), job, code) + back);
    // Taken from the saved row; the remaining amount goes below zero when more is billed than
    // budgeted.
    EXPECT_EQ(is(f.GrossRemaining), row.CurrentBudget.units() - is(f.GrossBilled));
    EXPECT_EQ(is(f.GTTotal), is(f.TotalNet) + is(f.TotalRetention) + back);
    EXPECT_EQ(is(f.UnpaidRet), sum(header("R", "ApprovedAmount - Payments - PendingPayments"), job, code));
    EXPECT_EQ(is(f.PaidRet), sum(header("R", "Payments"), job, code));
    EXPECT_EQ(is(f.TotalRet), sum(header("R", "ApprovedAmount"), job, code));
    const std::int64_t pending =
        sum("SELECT COALESCE(SUM(d.BudgetRevisionAmt), 0) FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID "
            "WHERE RTRIM(d.JobID) = ?1 AND RTRIM(d.CostCode) = ?2 AND RTRIM(h.Status) = 'Pending'",
            job, code);
    EXPECT_EQ(is(f.PendingChangeOrders), pending);
    // The list: the row's non-trade invoices and the invoices of its lines, once each.
    const std::int64_t listed =
        sum("SELECT COUNT(*) FROM (SELECT InvoiceID" + on_row + " AND Type <> 'T' UNION SELECT d.InvoiceID" +
                lines_on_row + ")",
            job, code);
    // UNION drops duplicates, so an invoice found both by its header and by its lines counts once.
    // A trade invoice is found by its lines alone.
    EXPECT_EQ(static_cast<std::int64_t>(f.Invoices.size()), listed);
    std::int64_t net = 0, payments = 0;
    for (const auto& i : f.Invoices) {
      net += i.LDQNet.units();
      payments += i.LDQPayments.units();
    }
    // The expected net is the non-trade headers plus the lines of every invoice type, so a
    // subcontract invoice with a line on the row adds both.
    EXPECT_EQ(net, sum("SELECT COALESCE(SUM(ApprovedAmount), 0)" + on_row + " AND Type <> 'T'", job, code) +
                       sum("SELECT COALESCE(SUM(d.Amount), 0)" + lines_on_row, job, code));
    EXPECT_EQ(payments,
              sum("SELECT COALESCE(SUM(Payments), 0)" + on_row + " AND Type <> 'T'", job, code) +
                  sum("SELECT COALESCE(SUM(p.AmountPaid), 0) FROM APDETAIL d JOIN APDETPMT p ON p.DetailID = "
                      "d.DetailID WHERE RTRIM(d.JobID) = ?1 AND RTRIM(d.CostCode) = ?2",
                      job, code));
    // These counters guard against a loop that passes because it compared nothing but zeros.
    if (!f.Invoices.empty()) ++with_invoices;
    if (pending != 0) ++with_pending;
  }
  // The demo has subcontracts billed and a pending change order to compare.
  EXPECT_GT(rows, 1);
  EXPECT_GT(with_invoices, 0);
  EXPECT_GT(with_pending, 0);
}

// The form: OK ends the review as completed and writes nothing of the cost row, whatever
// the buffer holds; insert and delete are refused without a window.
TEST_F(SubReviewTest, OkCompletesTheReviewAndWritesNothing) {
  invoice(10, "S", "100000", "04200S", [] { API.ApprovedAmount = "2500"; });
  // Reads the row's stored version through a connection of its own each time, so it reflects the
  // database and not the JCC buffer. It gives -1 if the row is not found.
  const auto version = [] {
    std::int64_t v = -1;
    sqlite3* h = nullptr;
    sqlite3_open_v2(klv::db::Database::path().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT _ver, Description FROM JCCOST WHERE RTRIM(EntryMask) = '04200S'", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return v;
  };
  const std::int64_t before = version();
  // Called for its side effect: it leaves the cost row in JCC, where the form expects the record
  // to review. The figures are not used.
  figures_of("100000", "04200S");
  // The steps are queued before the form is called, because the call returns only once the window
  // has closed; verify_done then confirms that every step ran.
  ScriptDriver s;
  s.expect_window("Subcontract Review")
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?VendorName").shown()), "Brickwork Partners of the Greater M");
        EXPECT_EQ(clip(w.control("?GrossBilled").shown()), "2,500.00");
        EXPECT_EQ(w.control("?InvoiceList").row_count(), 1);
        // Something left in the buffer while the form is open is not written by OK.
        JCC.Description = "Changed while reviewing";
      })
      .press("?OK");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPSubRev();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(version(), before);
  const auto stored = klv::db::rows(JCCOST, JCCOST.KeyJobCodeType, std::string("100000"), std::string("04200S"));
  ASSERT_EQ(stored.size(), 1u);
  // The row was added without a description, so any text here would have come from the buffer
  // change made while the form was open.
  EXPECT_TRUE(clip(stored[0].Description.str()).empty());

  // Viewing: "View Record", the list's first row taken when it gets the focus, OK closes.
  ScriptDriver view;
  view.expect_window("View Record")
      .choose("?CurrentTab", "Invoice Detail")
      .focus("?InvoiceList")
      .then([](Window& w) { EXPECT_EQ(w.control("?InvoiceList").selected, 1); })
      .press("?OK");
  GLOBALREQUEST = ViewRecord;
  klvap::UpdateAPSubRev();
  view.verify_done();
  // Viewing ends as cancelled even through OK, unlike the change request above, which ends as
  // completed.
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  EXPECT_EQ(version(), before);

  for (const auto& [request, text] : {std::pair{InsertRecord, "inserts are not allowed"},
                                      std::pair{DeleteRecord, "deletions are not allowed"}}) {
    ScriptDriver refuse;
    // The refusal comes as a message, answered with its first button. No window is expected, and
    // verify_done fails if the message did not appear.
    refuse.answer(1, text);
    GLOBALREQUEST = request;
    klvap::UpdateAPSubRev();
    refuse.verify_done();
    EXPECT_NE(GLOBALRESPONSE, RequestCompleted);
  }
  // The fixture's single row is still there: the insert added none and the delete removed none.
  EXPECT_EQ(JCCOST.records(), 1);
}

// The browse: a project manager sees his jobs only, "*12*" not matching "*112*"; with the
// access code "1" he may clear the box and see every subcontract row, never other types.
TEST_F(SubReviewTest, AManagerSeesHisJobsUnlessHeMayClearTheBox) {
  const auto job = [](const char* id, const char* pm, const char* super) {
    JCHEADER.clear();
    JCH.JobID = id;
    JCH.JobName = std::string("Job ") + id;
    JCH.PMList = pm;
    JCH.SuperList = super;
    ASSERT_EQ(JCHEADER.add(), 0);
  };
  // Three cases for employee 12: listed as project manager, a different number that contains 12,
  // and listed only as superintendent. The stars around each number keep 12 from matching 112.
  job("100000", "*12*", "");
  job("200000", "*112*", "");
  job("300000", "", "*12*");
  // Gives job 100000 a second row, added after 04200S but sorted before it, so the expected lists
  // also check the order.
  cost_row("100000", "02100S", 5, "10");
  cost_row("200000", "04200S", 5, "20");
  cost_row("300000", "04200S", 5, "30");
  JCCOST.clear();
  JCC.JobID = "100000";
  JCC.EntryMask = "01000L";
  JCC.RecordID = "100000 01000L";
  // A row of another cost type on a job the manager does see; it must stay out of every list, even
  // with the box cleared.
  JCC.CostType = "L";
  ASSERT_EQ(JCCOST.add(), 0);
  PREMP.clear();
  PRE.EmployeeID = 12;
  PRE.EmployeeName = "Dana Ruiz";
  // Project manager only at first, so job 300000, which names him as superintendent, is hidden in
  // the first run.
  PRE.IsProjectManager = 1;
  ASSERT_EQ(PREMP.add(), 0);
  USERFILE.clear();
  USR.UserID = "PM1";
  USR.EmployeeID = 12;
  // With "0" the check box is shown but disabled, so the filter cannot be taken off.
  USR.JobAccessCode = "0";
  ASSERT_EQ(USERFILE.add(), 0);
  // The browse goes from the signed-in user to USR.EmployeeID, and from there to the employee's
  // name and roles.
  USERID = "PM1";

  const auto listed = [](Window& w) {
    std::vector<std::string> out;
    auto& list = w.control("?Browse:1");
    for (long r = 1; r <= list.row_count(); ++r) out.push_back(clip(list.cell(r, 1)) + " " + clip(list.cell(r, 2)));
    return out;
  };
  using Rows = std::vector<std::string>;
  {
    ScriptDriver s;
    s.expect_window("Subcontract Status Review").then([&](Window& w) {
      auto& box = w.control("?LOC:FilterByManager");
      EXPECT_EQ(box.caption(), "Show jobs managed by Dana Ruiz only");
      EXPECT_TRUE(box.visible());
      EXPECT_FALSE(box.enabled());
      ASSERT_NE(w.focus(), nullptr);
      EXPECT_EQ(w.focus()->equate(), "?Browse:1");  // the locator never keeps the focus
      EXPECT_EQ(listed(w), (Rows{"100000 02100S", "100000 04200S"}));
    });
    s.press("?Close");
    GLOBALREQUEST = 0;
    klvap::BrowseAPSubRev();
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  }
  // The record is read by its key before the change, so that put() writes back the other fields as
  // they were.
  USERFILE.clear();
  USR.UserID = "PM1";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.JobAccessCode = "1";
  ASSERT_EQ(USERFILE.put(), 0);
  PREMP.clear();
  PRE.EmployeeID = 12;
  ASSERT_EQ(PREMP.get(PREMP.KeyEmployeeID), 0);
  PRE.IsSuperintendent = 1;  // both: either list
  ASSERT_EQ(PREMP.put(), 0);
  ScriptDriver s;
  s.expect_window("Subcontract Status Review")
      .then([&](Window& w) {
        EXPECT_TRUE(w.control("?LOC:FilterByManager").enabled());
        // The superintendent role adds job 300000, while 200000 still stays out because "*112*"
        // does not contain "*12*".
        EXPECT_EQ(listed(w), (Rows{"100000 02100S", "100000 04200S", "300000 04200S"}));
      })
      .tick("?LOC:FilterByManager", false)
      .then([&](Window& w) {
        // Clearing the box brings in job 200000 as well; the type L row is still missing.
        EXPECT_EQ(listed(w), (Rows{"100000 02100S", "100000 04200S", "200000 04200S", "300000 04200S"}));
      })
      .tick("?LOC:FilterByManager", true)
      .then([&](Window& w) { EXPECT_EQ(listed(w).size(), 3u); })
      .press("?Close");
  klvap::BrowseAPSubRev();
  s.verify_done();
}

}  // namespace
}  // namespace sub_review_test

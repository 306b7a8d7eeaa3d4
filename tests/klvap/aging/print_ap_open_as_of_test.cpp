// The open-as-of report over a small company: a subcontract invoice and the retention
// payment invoice that releases its retention, rolled back to periods 6, 8, 9 and 10; the
// payments that never count (unposted, period 0, a hand check of nothing while retention is
// to be posted); the filter of job and account lists (groups of 22, bound values, an empty
// list); the buckets against the period's end; the summary and totals layouts; the list
// view's rows; the limit lines; and, as of the current period, the figures the postings
// keep (the vendor's balance, each invoice's net due) against the rebuilt ones.
#include "aging_printout_fixture.hpp"

#include <map>

#include "klvap/aging/printouts/PrintAPOpenAsOf.hpp"
#include "klvap/aging/selection/AsOfRollBack.hpp"
#include "klvap/linked.hpp"
#include "klvap/vendors/CalcAPValues.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "platform/db/database.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/script_driver.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_print_ap_open_as_of_test {

namespace {

using namespace klvdata;
using aging_test::T;
using klv::rt::Long;

// Periods 1 to 12 of 2025, one a month.
void periods() {
  for (int p = 1; p <= 12; ++p) {
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(p);
    GLF.Label = std::string(p < 10 ? "25-0" : "25-") + std::to_string(p);
    GLF.Status = p < 6 ? "C" : "O";
    GLF.StartDate = klv::rt::date(p, 1, 2025);
    GLF.EndDate = p == 12 ? klv::rt::date(12, 31, 2025) : klv::rt::date(p + 1, 1, 2025) - 1;
    ASSERT_EQ(GLFISCAL.add(), 0);
  }
}

std::string D(Long d) { return klv::rt::trim(klv::rt::format(klv::rt::Value(d), "@d01")); }

class OpenAsOfTest : public aging_test::AgingPrintoutTest {
 protected:
  OpenAsOfTest() : AgingPrintoutTest("klvasof", "St") {}
  void SetUp() override {
    AgingPrintoutTest::SetUp();
    periods();
    APL.Report = "Open As Of";
    APL.ReportTitle = "Year End";
    APL.InvoiceType = "B";
    APL.CostCodeTo = "A";
    APL.RefFrom = 8;
    store_format();
    klvap::aging::Aging().AgingHasJobTests = 0;
    klvap::aging::Aging().AgingHasVendorTests = 0;
  }
  static void cut_off(int period, const char* format = "St", bool aging = false) {
    APL.RefFrom = period;
    APL.ReportFormat = format;
    APL.RetentionInAging = aging ? 1 : 0;
    store_format();
  }
  // A subcontract invoice of vendor 10 posted in period 7: 1,000.00 with 100.00 retention,
  // paid 900.00 by a check posted in period 9; the retention payment invoice posted in
  // period 10 releases its retention.
  static void subcontract_case() {
    invoice(1, 10, "1000.00", T + 30);
    API.Type = "S";
    API.Retention = std::string_view("100.00");
    API.FPPosted = 7;
    ASSERT_EQ(APINV.put(), 0);
    payment(1, 1, "900.00", "1001", 9);
    invoice(2, 10, "100.00", T + 40);
    API.Type = "R";
    API.FPPosted = 10;
    ASSERT_EQ(APINV.put(), 0);
    APDETAIL.clear();
    APD.InvoiceID = 2;
    APD.RecInvID = 1;
    APD.AmtRec = std::string_view("100.00");
    ASSERT_EQ(APDETAIL.add(), 0);
  }
  std::vector<std::string> run() {
    klv::ui::ScriptDriver s;
    klvap::PrintAPOpenAsOf();
    s.verify_done();
    return rows();
  }
  // The rows of the invoice lines (Standard layout): the cells after the invoice number.
  static std::map<std::string, std::string> lines(const std::vector<std::string>& r) {
    std::map<std::string, std::string> out;
    for (const auto& row : r)
      if (row.rfind("N-", 0) == 0) out[row.substr(0, row.find('\t'))] = row.substr(row.find('\t') + 1);
    return out;
  }
  static void list_row(const char* kind, Long number, const std::string& text = "") {
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<Long>(APL.LimitID);
    LL.LimitType = kind;
    LL.NumericValue = number;
    LL.StringValue = text;
    ASSERT_EQ(LIMLIST.add(), 0);
  }
};

TEST_F(OpenAsOfTest, SubcontractInvoiceAndItsRetentionReleaseRolledBack) {
  subcontract_case();
  const std::string inv = D(T - 100);
  const struct {
    int period;
    std::map<std::string, std::string> lines;
  } cases[] = {
      {6, {}},
      {8, {{"N-1", "1\t\t7\t" + inv + "\t" + D(T + 30) + "\tSubcontract\t1,000.00\t100.00\t900.00"}}},
      {9, {{"N-1", "1\t\t7\t" + inv + "\t" + D(T + 30) + "\tSubcontract\t100.00\t100.00\t0.00"}}},
      {10, {{"N-2", "2\t\t10\t" + inv + "\t" + D(T + 40) + "\tRetention\t100.00\t0.00\t100.00"}}},
  };
  for (const auto& c : cases) {
    cut_off(c.period);
    const auto r = run();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[1], "Payables Open As Of Fiscal Period " + std::to_string(c.period) + ", 25-" +
                        (c.period < 10 ? "0" : "") + std::to_string(c.period) + " - Standard");
    EXPECT_EQ(lines(r), c.lines) << "as of period " << c.period;
  }
  // Period 10: the retention payment invoice is subcontract money in the totals.
  const auto r = rows();
  EXPECT_TRUE(has(r, "\t\t\t\t\t\tSubcontract:\t100.00\t0.00\t100.00"));
  EXPECT_TRUE(has(r, "\t\t\t\t\t\tTrade:\t0.00\t0.00\t0.00"));
  EXPECT_TRUE(has(r, "\t\t\t\t\t\tReport Totals:\t100.00\t0.00\t100.00"));
}

TEST_F(OpenAsOfTest, PaymentsThatNeverCount) {
  invoice(3, 10, "500.00", T);
  API.Retention = std::string_view("50.00");
  API.RetentionToBePosted = std::string_view("50.00");
  ASSERT_EQ(APINV.put(), 0);
  payment(10, 3, "100.00", "A", 0);  // period 0
  payment(11, 3, "100.00", "B", 5);
  APIP.Posted = 0;  // not posted
  ASSERT_EQ(APINVPMT.put(), 0);
  payment(12, 3, "0.00", "C", 5, 1);  // a hand check of nothing, retention to be posted
  APIP.RetentionPaid = std::string_view("50.00");
  ASSERT_EQ(APINVPMT.put(), 0);
  payment(13, 3, "40.00", "D", 9);  // after the cut-off
  payment(14, 3, "60.00", "E", 8);
  APIP.DiscountTaken = std::string_view("5.00");
  ASSERT_EQ(APINVPMT.put(), 0);
  cut_off(8);
  const auto l = lines(run());
  ASSERT_EQ(l.count("N-3"), 1u);
  EXPECT_NE(l.at("N-3").find("\tTrade\t435.00\t50.00\t385.00"), std::string::npos) << l.at("N-3");
}

TEST_F(OpenAsOfTest, OverpaidInvoiceStaysAndSettledOneGoes) {
  invoice(4, 10, "100.00", T);
  payment(20, 4, "130.00", "X", 3);
  invoice(5, 20, "100.00", T);
  payment(21, 5, "100.00", "Y", 3);
  cut_off(8);
  const auto r = run();
  const auto l = lines(r);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_NE(l.at("N-4").find("\t-30.00\t0.00\t-30.00"), std::string::npos);
  EXPECT_TRUE(has(r, "\t\t\t\t\t\tReport Totals:\t-30.00\t0.00\t-30.00"));
}

// The job list in groups of 22, every value bound (a quote selects what it names), job
// ids compared in upper case; an empty list selects nothing; an account list is balanced
// and leaves retention payment invoices out.
TEST_F(OpenAsOfTest, InvoiceFilterOfLists) {
  APL.SelectedJobs = 2;
  for (int i = 1; i <= 23; ++i) list_row("JobID", 0, "j" + std::to_string(i));
  auto f = klvap::aging::BuildAsOfInvoiceFilter();
  const std::string groupOf22 = [] {
    std::string s = "INLIST(UPPER(API:JobID)";
    for (int i = 1; i <= 22; ++i) s += ", AsOfP" + std::to_string(i);
    return s + ")";
  }();
  EXPECT_EQ(f.text, "(" + groupOf22 + " or INLIST(UPPER(API:JobID), AsOfP23)) and API:FPPosted <= AsOfP24");
  EXPECT_EQ(f.values[0].as_text(), "J1");
  EXPECT_EQ(f.values[23].as_int(), 8);

  ASSERT_EQ(klv::db::remove_rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<Long>(APL.LimitID)), 0);
  EXPECT_EQ(klvap::aging::BuildAsOfInvoiceFilter().text, "0=1 and API:FPPosted <= AsOfP1");

  APL.SelectedJobs = 0;
  APL.InvoiceType = "S";
  APL.DuplicateNumber = 2;
  list_row("APAccounts", 0, "2000");
  list_row("APAccounts", 0, "O'Neil");
  f = klvap::aging::BuildAsOfInvoiceFilter();
  EXPECT_EQ(f.text,
            "(API:Type ='S' or API:Type ='R') and API:FPPosted <= AsOfP1 and ((API:Type='T' and (API:APAccount=AsOfP2 or "
            "API:APAccount=AsOfP3)) or (API:Type='S' and (API:SPAccount=AsOfP2 or API:SPAccount=AsOfP3)))");
  EXPECT_EQ(f.values[2].as_text(), "O'Neil");

  // Run over invoices: jobs typed in lower case on the invoices, a retention invoice.
  APL.InvoiceType = "B";
  APL.DuplicateNumber = 0;
  APL.SelectedJobs = 2;
  list_row("JobID", 0, "abc");
  store_format();
  invoice(6, 10, "10.00", T, "ABC");
  invoice(7, 10, "20.00", T, "abc");
  invoice(8, 10, "30.00", T, "XYZ");
  invoice(9, 10, "40.00", T, "0");
  const auto l = lines(run());
  EXPECT_EQ(l.size(), 2u);
  EXPECT_EQ(l.count("N-6") + l.count("N-7"), 2u);
}

TEST_F(OpenAsOfTest, EmptyVendorListSelectsNothingAndARangeItsVendors) {
  invoice(1, 10, "10.00", T);
  invoice(2, 20, "20.00", T);
  APL.SelectedVendors = 2;
  cut_off(8);
  EXPECT_TRUE(lines(run()).empty());
  APL.SelectedVendors = 1;
  APL.VendorFrom = 15;
  APL.VendorTo = 25;
  cut_off(8);
  const auto l = lines(run());
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l.count("N-2"), 1u);
  EXPECT_TRUE(has(rows(), "Vendors from 15 to 25"));
}

// Period 3 ends on 31 March 2025 (February of 28 days): the buckets by due date; no due
// date is "91 +".
TEST_F(OpenAsOfTest, BucketsAgainstThePeriodsEnd) {
  const Long end = klv::rt::date(3, 31, 2025);
  const struct {
    Long due;
    int bucket;
  } cases[] = {{end, 0},
               {klv::rt::date(3, 1, 2025), 1},
               {klv::rt::date(2, 28, 2025), 2},
               {klv::rt::date(1, 31, 2025), 2},
               {klv::rt::date(1, 30, 2025), 2},
               {klv::rt::date(1, 29, 2025), 3},
               {klv::rt::date(12, 31, 2024), 3},
               {klv::rt::date(12, 30, 2024), 4},
               {0, 4}};
  Long id = 30;
  for (const auto& c : cases) invoice(id++, 10, "100.00", c.due);
  cut_off(3, "St", true);
  const auto l = lines(run());
  id = 30;
  for (const auto& c : cases) {
    std::string buckets;
    for (int b = 0; b < 5; ++b) buckets += b == c.bucket ? "\t100.00" : "\t0.00";
    const std::string& row = l.at("N-" + std::to_string(id++));
    EXPECT_EQ(row.substr(row.size() - buckets.size()), buckets) << row;
  }
  EXPECT_TRUE(has(rows(), "\t\t\t\t\tReport Totals:\t900.00\t0.00\t100.00\t100.00\t300.00\t200.00\t200.00"));
  const std::string text = printed_text();
  EXPECT_NE(text.find("Payables Open As Of Fiscal Period 3, 25-03 - Standard"), std::string::npos) << text;
  EXPECT_NE(text.find("91 +"), std::string::npos);
  EXPECT_NE(text.find("Default"), std::string::npos);
  EXPECT_EQ(text.find("Net Due"), std::string::npos) << "the aging headings only";
}

// The print job (and so the queue, the preview and the PDF) carries the report's title,
// never the procedure's name.
TEST_F(OpenAsOfTest, PrintJobTakesTheReportsTitle) {
  invoice(1, 10, "100.00", T);
  cut_off(8, "Su");
  run();
  ASSERT_FALSE(printed.printer->jobs().empty());
  EXPECT_EQ(printed.printer->jobs().back().job.title, "Payables Open As Of Fiscal Period 8, 25-08 - Vendor Summary");
}

TEST_F(OpenAsOfTest, SummaryAndTotalsLayouts) {
  invoice(1, 10, "100.00", T);
  invoice(2, 10, "50.00", T);
  API.Retention = std::string_view("10.00");
  ASSERT_EQ(APINV.put(), 0);
  invoice(3, 20, "70.00", T);
  payment(1, 3, "70.00", "Z", 2);
  cut_off(8, "Su");
  auto r = run();
  EXPECT_EQ(r[1], "Payables Open As Of Fiscal Period 8, 25-08 - Vendor Summary");
  EXPECT_TRUE(has(r, "Able Concrete Supply\t10\t303-555-0100\t150.00\t10.00\t140.00"));
  EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const std::string& s) { return s.rfind("Baker", 0) == 0; }), 0);
  std::string text = printed_text();
  EXPECT_NE(text.find("Vendor Name"), std::string::npos) << text;
  EXPECT_EQ(text.find("Ref#"), std::string::npos);

  cut_off(8, "To");
  r = run();
  EXPECT_EQ(r[1], "Payables Open As Of Fiscal Period 8, 25-08 - Totals Only");
  EXPECT_FALSE(has(r, "Able Concrete Supply\t10\t303-555-0100\t150.00\t10.00\t140.00"));
  EXPECT_TRUE(has(r, "\t\t\t\t\t\tReport Totals:\t150.00\t10.00\t140.00"));
  text = printed_text();
  EXPECT_NE(text.find("Report Totals :"), std::string::npos) << text;
  EXPECT_EQ(text.find("Able Concrete"), std::string::npos);
}

// Names of 45 to 50 characters print whole, a little smaller or cut on a word in every user
// font, in the vendor's heading and its summary line: "(12) Okafor D" was cut at its column.
TEST_F(OpenAsOfTest, LongNamesPrintWholeOrCutOnAWordInEveryFont) {
  invoice(1, 10, "100.00", T);
  invoice(2, 20, "70.00", T);
  for (const char* format : {"St", "Su"}) {
    cut_off(8, format);
    EXPECT_EQ(long_names_cut({"Harbor Roofing FoxtrotAlpha Mechanical Engineering",
                              "Okafor Drywall Interiors Acoustical Ceilings Inc"},
                             [&] { run(); }),
              std::vector<std::string>{})
        << format;
  }
}

TEST_F(OpenAsOfTest, ListModeFillsTheViewsRowsAndPrintsNothing) {
  invoice(1, 10, "100.00", T - 10, "J1");
  line(1, "J1", "60.00");
  line(1, "J2", "40.00");
  invoice(2, 20, "80.00", T);
  const auto old = klvap::Linked("ListAPAgingHistory");
  int opened = 0;
  klvap::Link("ListAPAgingHistory", [&] { ++opened; });
  GLO::PrintPreview = 1;
  const auto jobs = printed.printer->jobs().size();
  auto& m = klvap::aging::Aging();
  m.ListOnly = 6;
  cut_off(8);
  run();
  EXPECT_EQ(m.ListOnly, 0);
  ASSERT_EQ(m.HDQ.size(), 2u);
  EXPECT_EQ(m.HDQ[0].JOB, "Multiple");
  EXPECT_EQ(m.HDQ[0].TYPE, "Trade");
  EXPECT_EQ(m.HDQ[0].FPLABEL, "");
  EXPECT_EQ(m.HDQ[1].RECORDID, 2u);
  EXPECT_EQ(m.HDQ[1].AMOUNT.dec(), klv::rt::Dec(80));
  m.ListOnly = 7;
  cut_off(3, "St", true);
  run();
  ASSERT_EQ(m.ADQ.size(), 2u);
  EXPECT_EQ(m.ADQ[1].CURRENT.dec(), klv::rt::Dec(80));
  EXPECT_EQ(m.ADQ[0].AGING1_30.dec() + m.ADQ[0].CURRENT.dec(), klv::rt::Dec(100));
  m.ListOnly = 6;
  cut_off(8, "Su");
  run();
  EXPECT_TRUE(m.HDQ.empty()) << "a summary lists nothing";
  klvap::Link("ListAPAgingHistory", old);
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(printed.printer->jobs().size(), jobs);
  EXPECT_GE(RPTLIMITQ.records(), 2);
}

TEST_F(OpenAsOfTest, LimitLinesOfListsAndTypes) {
  for (Long v = 10001; v <= 10040; ++v) list_row("VendorID", v);
  APL.SelectedVendors = 2;
  APL.InvoiceType = "T";
  APL.SelectedJobs = 1;
  APL.JobFrom = "100";
  APL.JobTo = "200";
  const auto l = klvap::aging::BuildAsOfLimitLines(false, false);
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0], "Accounts Payable > Reports > AS OF Invoice Analysis");
  EXPECT_EQ(l[1], "Report Title: Year End");
  std::string vendors = "Vendors:";
  for (Long v = 10001; v <= 10014; ++v) vendors += " " + std::to_string(v);
  EXPECT_EQ(l[2], vendors + "...");
  EXPECT_EQ(l[3], "Jobs from 100 to 200");
  EXPECT_EQ(l[4], "Subcontractor invoices are excluded");
}

// As of the current period the rebuilt figures are the ones the postings keep: each
// vendor's gross is its balance, each invoice's net due what the aging reports call due.
TEST_F(OpenAsOfTest, CurrentPeriodAgreesWithThePostedFigures) {
  struct Inv {
    Long id, vendor;
    const char* approved;
    const char* retention;
    const char* paid;
    const char* discount;
    const char* retentionPaid;
  } invs[] = {{1, 10, "1000.00", "100.00", "400.00", "10.00", "0.00"},
              {2, 10, "250.00", "0.00", "0.00", "0.00", "0.00"},
              {3, 20, "800.00", "80.00", "720.00", "0.00", "30.00"},
              {4, 20, "90.00", "0.00", "90.00", "0.00", "0.00"}};
  Long pay = 1;
  for (const auto& i : invs) {
    invoice(i.id, i.vendor, i.approved, T);
    API.Type = std::string(i.retention) == "0.00" ? "T" : "S";
    API.Retention = std::string_view(i.retention);
    API.Payments = std::string_view(i.paid);
    API.DiscountTaken = std::string_view(i.discount);
    API.RetentionBillingsApplied = std::string_view(i.retentionPaid);
    ASSERT_EQ(APINV.put(), 0);
    payment(pay, i.id, i.paid, "K", 5);
    APIP.DiscountTaken = std::string_view(i.discount);
    APIP.RetentionPaid = std::string_view(i.retentionPaid);
    ASSERT_EQ(APINVPMT.put(), 0);
    ++pay;
  }
  cut_off(12);
  klvap::reports::ManagedJobs none;
  const auto s = klvap::aging::RollBackInvoicesAsOf(false, false, none);
  ASSERT_TRUE(s.error.empty());
  std::map<klv::rt::ULong, klvap::aging::Amount> gross;
  for (const auto& r : s.rows) {
    gross[r.PQVENDORID] += r.PQAMOUNTOPEN + r.PQRETENTIONOPEN;
    APINV.clear();
    API.InvoiceID = static_cast<Long>(r.PQINVOICEID);
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    EXPECT_EQ(r.PQAMOUNTOPEN.dec(), API.ApprovedAmount - API.Retention - API.Payments - API.DiscountTaken)
        << r.PQINVOICEID;
  }
  for (klv::rt::ULong v : {10u, 20u}) EXPECT_EQ(gross[v].dec(), klvap::CalcAPValues(v).dec()) << v;
}

// A user limited to the jobs he manages sees those jobs' invoices and those without a job;
// when the limit cannot be read nothing prints.
TEST_F(OpenAsOfTest, ManagedJobsLimitTheListing) {
  PREMP.clear();
  PRE.EmployeeID = 5;
  PRE.EmployeeName = "Pat Manager";
  PRE.ManagerFlag1 = 1;
  ASSERT_EQ(PREMP.add(), 0);
  JCMANAGER.clear();
  JCM.JobID = "000150";
  JCM.EmployeeID = 5;
  ASSERT_EQ(JCMANAGER.add(), 0);
  USERFILE.clear();
  USR.UserID = "TST";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.EmployeeID = 5;
  USR.AccessFlags = "11111111111011111111";
  ASSERT_EQ(USERFILE.put(), 0);
  invoice(1, 10, "10.00", T, "000150");
  invoice(2, 10, "20.00", T, "000300");
  invoice(3, 10, "30.00", T);
  cut_off(8);
  const auto l = lines(run());
  EXPECT_EQ(l.size(), 2u);
  EXPECT_EQ(l.count("N-2"), 0u);

  const auto jobs = printed.printer->jobs().size();
  klv::db::connection().exec("ALTER TABLE \"PREMP\" RENAME COLUMN \"ManagerFlag1\" TO \"Lost\"");
  klv::ui::ScriptDriver s;
  s.answer(1);
  klvap::PrintAPOpenAsOf();
  s.verify_done();
  klv::db::connection().exec("ALTER TABLE \"PREMP\" RENAME COLUMN \"Lost\" TO \"ManagerFlag1\"");
  EXPECT_EQ(printed.printer->jobs().size(), jobs);
  EXPECT_EQ(klvap::aging::Aging().ListOnly, 0);
}

// A company of mixed invoices of many vendors, payments in every period (some unposted, some
// hand checks of nothing) and retention released by retention payment invoices: as of an
// earlier period every vendor's rebuilt rows are what one SQL statement over the files
// gives, whether the vendors are read one by one or all in one pass.
TEST_F(OpenAsOfTest, EarlierPeriodsAgreeWithASqlRebuild) {
  // Sixty vendors more: the invoices are read in one pass rather than vendor by vendor.
  for (klv::rt::ULong v = 30; v < 90; ++v) vendor(v, ("Vendor " + std::to_string(v)).c_str());
  unsigned seed = 7;
  const auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const auto cents = [](unsigned c) { return std::to_string(c / 100) + "." + (c % 100 < 10 ? "0" : "") + std::to_string(c % 100); };
  std::vector<Long> subs;
  Long payId = 1;
  for (Long id = 1; id <= 60; ++id) {
    const klv::rt::ULong vendorId = next(4) == 0 ? 10 * (1 + next(2)) : 30 + next(60);
    const unsigned kind = next(4);  // 0-1 trade, 2 subcontract, 3 retention payment
    const unsigned amount = 1000 + next(500000);
    invoice(id, static_cast<Long>(vendorId), cents(amount).c_str(), T + static_cast<Long>(next(90)));
    API.FPPosted = static_cast<klv::rt::Short>(1 + next(12));
    API.Type = kind < 2 ? "T" : kind == 2 ? "S" : "R";
    if (kind == 2) {
      API.Retention = std::string_view(cents(amount / 10));
      if (next(3) == 0) API.RetentionToBePosted = std::string_view(cents(amount / 20));
      subs.push_back(id);
    }
    ASSERT_EQ(APINV.put(), 0);
    if (kind == 3 && !subs.empty()) {
      APDETAIL.clear();
      APD.InvoiceID = id;
      APD.RecInvID = subs[next(static_cast<unsigned>(subs.size()))];
      APD.AmtRec = std::string_view(cents(next(amount)));
      ASSERT_EQ(APDETAIL.add(), 0);
    }
    for (unsigned n = next(4); n > 0; --n) {
      const unsigned paid = next(3) == 0 ? 0 : next(amount / 2);
      payment(payId, id, cents(paid).c_str(), "P", static_cast<klv::rt::UShort>(next(13)), next(4) == 0 ? 1 : 0);
      if (next(5) == 0) APIP.Posted = 0;
      APIP.DiscountTaken = std::string_view(cents(next(300)));
      APIP.RetentionPaid = std::string_view(cents(kind == 2 ? next(amount / 20) : 0));
      ASSERT_EQ(APINVPMT.put(), 0);
      ++payId;
    }
  }
  auto& st = klv::db::connection().prepare(
      "SELECT i.\"InvoiceID\", i.\"ApprovedAmount\" - i.\"Retention\" - COALESCE((SELECT SUM(p.\"AmountPaid\" + "
      "p.\"DiscountTaken\") FROM \"APINVPMT\" p WHERE p.\"InvoiceID\" = i.\"InvoiceID\" AND p.\"Posted\" = 1 AND "
      "p.\"FPPosted\" BETWEEN 1 AND ?1 AND NOT (p.\"HandCheck\" = 1 AND p.\"AmountPaid\" = 0 AND "
      "i.\"RetentionToBePosted\" <> 0)), 0), i.\"Retention\" - COALESCE((SELECT SUM(p.\"RetentionPaid\") FROM "
      "\"APINVPMT\" p WHERE p.\"InvoiceID\" = i.\"InvoiceID\" AND p.\"Posted\" = 1 AND p.\"FPPosted\" BETWEEN 1 "
      "AND ?1 AND NOT (p.\"HandCheck\" = 1 AND p.\"AmountPaid\" = 0 AND i.\"RetentionToBePosted\" <> 0)), 0) - "
      "COALESCE((SELECT SUM(d.\"AmtRec\") FROM \"APDETAIL\" d JOIN \"APINV\" r ON r.\"InvoiceID\" = "
      "d.\"InvoiceID\" WHERE d.\"RecInvID\" = i.\"InvoiceID\" AND r.\"FPPosted\" <= ?1), 0) FROM \"APINV\" i "
      "WHERE i.\"FPPosted\" <= ?1");
  for (int period : {3, 6, 9}) {
    SCOPED_TRACE(period);
    std::map<Long, std::pair<std::int64_t, std::int64_t>> sql;
    st.reset();
    st.bind_int(1, period);
    while (st.step())
      if (st.column_int(1) != 0 || st.column_int(2) != 0) sql[static_cast<Long>(st.column_int(0))] = {st.column_int(1), st.column_int(2)};
    EXPECT_FALSE(sql.empty());
    for (const bool few : {false, true}) {
      // A range of the vendors that have invoices (all of them, read by their key) or all.
      APL.SelectedVendors = few ? 1 : 0;
      APL.VendorFrom = 10;
      APL.VendorTo = 20;
      cut_off(period);
      klvap::reports::ManagedJobs none;
      const auto s = klvap::aging::RollBackInvoicesAsOf(false, false, none);
      ASSERT_TRUE(s.error.empty());
      std::map<Long, std::pair<std::int64_t, std::int64_t>> rebuilt;
      for (const auto& r : s.rows)
        rebuilt[static_cast<Long>(r.PQINVOICEID)] = {(r.PQAMOUNTOPEN.dec() * 100).to_int64(),
                                                    (r.PQRETENTIONOPEN.dec() * 100).to_int64()};
      auto expected = sql;
      if (few)
        for (auto i = expected.begin(); i != expected.end();) {
          APINV.clear();
          API.InvoiceID = i->first;
          ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
          i = API.VendorID > 20 ? expected.erase(i) : std::next(i);
        }
      EXPECT_EQ(rebuilt, expected) << (few ? "by vendor" : "in one pass");
    }
  }
}

// Many vendors are read in one pass in the order the invoices lie in the file; the rows
// still come in the order of the vendor's key: invoices alike in the invoice order (the
// same date, or no invoice order) by invoice id.
TEST_F(OpenAsOfTest, OnePassKeepsTheOrderOfTheVendorsKey) {
  for (klv::rt::ULong v = 30; v < 90; ++v) vendor(v, ("Vendor " + std::to_string(v)).c_str());
  for (const Long id : {7, 3, 5, 4}) invoice(id, id == 4 ? 20 : 10, "100.00", T);  // all of one date
  for (const char* order : {"D", "P", ""}) {
    APL.InvoicePrintOrder = order;
    cut_off(8);
    klvap::reports::ManagedJobs none;
    const auto s = klvap::aging::RollBackInvoicesAsOf(false, false, none);
    ASSERT_TRUE(s.error.empty());
    std::vector<klv::rt::ULong> ids;
    for (const auto& r : s.rows) ids.push_back(r.PQINVOICEID);
    EXPECT_EQ(ids, (std::vector<klv::rt::ULong>{3, 5, 7, 4})) << "invoice order '" << order << "'";
  }
}

// The edges of the cut-off in every layout, whether the vendors are read by their key or
// all in one pass: a payment posted in the cut-off period counts and one posted after it
// does not; a check's void (its reversal, negative) posted after the cut-off leaves the
// invoice paid and one posted in the period opens it again; a vendor of credits only; a
// retention release posted in the period counts and one posted after it does not. The
// totals printed against the figures written here and against one SQL statement over the
// raw rows, on either database.
TEST_F(OpenAsOfTest, EdgesOfTheCutOffInEveryLayout) {
  for (klv::rt::ULong v = 30; v < 90; ++v) vendor(v, ("Vendor " + std::to_string(v)).c_str());
  const auto posted = [](Long id, Long vendorId, const char* amount, int period, const char* type = "T",
                         const char* retention = "0.00") {
    invoice(id, vendorId, amount, T);
    API.FPPosted = static_cast<klv::rt::Short>(period);
    API.Type = type;
    API.Retention = std::string_view(retention);
    ASSERT_EQ(APINV.put(), 0);
  };
  const auto release = [](Long id, Long of, const char* amount) {
    APDETAIL.clear();
    APD.InvoiceID = id;
    APD.RecInvID = of;
    APD.AmtRec = std::string_view(amount);
    ASSERT_EQ(APDETAIL.add(), 0);
  };
  posted(1, 10, "500.00", 3);
  payment(1, 1, "500.00", "on", 8);  // paid in the cut-off period: settled
  posted(2, 10, "400.00", 3);
  payment(2, 2, "400.00", "after", 9);  // paid after it: open
  posted(3, 10, "300.00", 3);
  payment(3, 3, "300.00", "V1", 5);
  payment(4, 3, "-300.00", "V1", 9);  // voided after it: still paid
  posted(4, 10, "200.00", 3);
  payment(5, 4, "200.00", "V2", 4);
  payment(6, 4, "-200.00", "V2", 8);  // voided in it: open again
  posted(5, 10, "700.00", 9);         // posted after it: not there
  posted(6, 20, "-150.00", 2);        // credits only
  posted(7, 20, "-50.00", 8);
  posted(8, 30, "1000.00", 2, "S", "100.00");
  payment(7, 8, "900.00", "S1", 6);
  posted(9, 30, "100.00", 8, "R");  // releases invoice 8's retention in the period
  release(9, 8, "100.00");
  posted(11, 31, "600.00", 2, "S", "60.00");
  payment(8, 11, "540.00", "S2", 7);
  posted(10, 31, "60.00", 9, "R");  // releases invoice 11's retention after it
  release(10, 11, "60.00");

  // Gross and retention open as of period 8 by trade (0) and subcontract (1), in cents,
  // from the raw rows.
  auto& st = klv::db::connection().prepare(
      "SELECT CASE WHEN i.\"Type\" = 'T' THEN 0 ELSE 1 END, SUM(i.\"ApprovedAmount\" - COALESCE((SELECT "
      "SUM(p.\"AmountPaid\" + p.\"DiscountTaken\" + p.\"RetentionPaid\") FROM \"APINVPMT\" p WHERE p.\"InvoiceID\" = "
      "i.\"InvoiceID\" AND p.\"Posted\" = 1 AND p.\"FPPosted\" BETWEEN 1 AND ?1), 0) - COALESCE((SELECT "
      "SUM(d.\"AmtRec\") FROM \"APDETAIL\" d JOIN \"APINV\" r ON r.\"InvoiceID\" = d.\"InvoiceID\" WHERE "
      "d.\"RecInvID\" = i.\"InvoiceID\" AND r.\"FPPosted\" <= ?1), 0)), SUM(i.\"Retention\" - COALESCE((SELECT "
      "SUM(p.\"RetentionPaid\") FROM \"APINVPMT\" p WHERE p.\"InvoiceID\" = i.\"InvoiceID\" AND p.\"Posted\" = 1 "
      "AND p.\"FPPosted\" BETWEEN 1 AND ?1), 0) - COALESCE((SELECT SUM(d.\"AmtRec\") FROM \"APDETAIL\" d JOIN "
      "\"APINV\" r ON r.\"InvoiceID\" = d.\"InvoiceID\" WHERE d.\"RecInvID\" = i.\"InvoiceID\" AND r.\"FPPosted\" "
      "<= ?1), 0)) FROM \"APINV\" i WHERE i.\"FPPosted\" <= ?1 GROUP BY 1 ORDER BY 1");
  st.bind_int(1, 8);
  std::int64_t raw[2][2] = {};
  while (st.step()) raw[st.column_int(0)][0] = st.column_int(1), raw[st.column_int(0)][1] = st.column_int(2);
  st.reset();
  const auto amount = [](std::int64_t cents) {
    klvap::aging::Amount a;
    a.set_units(cents);
    return klv::rt::trim(klv::rt::format(klv::rt::Value(a), "@n-19.2"));
  };
  const auto totals = [&](const char* label, std::int64_t gross, std::int64_t held) {
    return std::string("\t\t\t\t\t\t") + label + "\t" + amount(gross) + "\t" + amount(held) + "\t" +
           amount(gross - held);
  };
  // Trade: invoices 2 and 4 open, 6 and 7 credits; subcontract: invoice 9 open, 11's
  // retention held.
  EXPECT_EQ(raw[0][0], 40000);
  EXPECT_EQ(raw[0][1], 0);
  EXPECT_EQ(raw[1][0], 16000);
  EXPECT_EQ(raw[1][1], 6000);

  const struct {
    const char* format;
    bool few;
  } cases[] = {{"St", false}, {"Su", false}, {"To", false}, {"St", true}, {"Su", true}, {"To", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + (c.few ? " by vendor" : " in one pass"));
    APL.SelectedVendors = c.few ? 1 : 0;  // vendors 10 to 31 read one by one, or all of them
    APL.VendorFrom = 10;
    APL.VendorTo = 31;
    cut_off(8, c.format);
    const auto r = run();
    EXPECT_TRUE(has(r, totals("Trade:", raw[0][0], raw[0][1])));
    EXPECT_TRUE(has(r, totals("Subcontract:", raw[1][0], raw[1][1])));
    EXPECT_TRUE(has(r, totals("Report Totals:", raw[0][0] + raw[1][0], raw[0][1] + raw[1][1])));
    if (std::string(c.format) == "Su") {
      EXPECT_TRUE(has(r, "Baker Steel\t20\t303-555-0100\t-200.00\t0.00\t-200.00"));
    }
    if (std::string(c.format) == "St") {
      const auto l = lines(r);
      EXPECT_EQ(l.size(), 6u);
      for (const char* open : {"N-2", "N-4", "N-6", "N-7", "N-9", "N-11"}) EXPECT_EQ(l.count(open), 1u) << open;
    }
  }
}

}  // namespace
}  // namespace aging_print_ap_open_as_of_test

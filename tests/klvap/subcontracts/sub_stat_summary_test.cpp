// The subcontract status summary and totals report: the billed and paid figures of a cost
// line (the paid cases, back charges, several payments, a trade invoice's lines), change
// orders by status, the completed-job test with its differentials, the two groupings in
// both formats, the materials layout, the export rows and the printed text, the notice
// counting the cost lines and the managed jobs of a report called directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "klvap/linked.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/subcontracts/SubStatFormats.hpp"
#include "klvap/subcontracts/SubStatSummary.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"
#include "../printer_fixture.hpp"

namespace sub_stat_summary_test {
namespace {

using namespace klvdata;
using klvap::subcontracts::SubStatModule;

// The one date the clock is fixed to; invoice and payment dates are counted back from it.
const klv::rt::Long T = klv::rt::date(6, 15, 2026);

// Keeps a copy of each message box before the script answers it, so that a test can check the
// title and the number of boxes afterwards.
struct NoticeDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

// Fixture with two jobs, two vendors and one stored summary format. Tests add cost lines and
// invoices, change the format in the APL buffer and store it, then run the report and read its
// results in two places: the export rows in RXQUEUE and the text of the printed PDF.
class SubStatSummaryTest : public klv_test::CompanyTest {
 protected:
  SubStatSummaryTest() : klv_test::CompanyTest("klvsubsum") {}
  klv_test::PrintedToFiles printed;

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::InstallReportFrameServices();
    // The printed files go below the company's folder, so the base SetUp must have run first.
    printed.install(root);
    klv::rt::fix_clock(T, 0);
    COMPANYNAME = "Test Builders";
    USERID = "TST";
    // Without a preview the report goes straight to the printer, which is what run() counts.
    GLO::PrintPreview = 0;
    EXPORTME = 0;
    UNIVERSALREPORT = 0;
    REPORTSHADINGCOLOR = -1;
    SubStatModule() = {};
    user(0);
    job("100000", "Main Street Clinic");
    job("200000", "Harbor Warehouse");
    vendor(5, "Able Framing");
    vendor(6, "Baker Drywall");
    // The format stays in the buffer after the add, so a test sets single fields and calls
    // store_format.
    APLIMITS.clear();
    APL.Report = "Subcontract Report";
    APL.ReportTitle = "Status";
    APL.ReportFormat = "S";
    APL.NameTo = "J";
    APL.SelectedRef = 1;
    APL.PayStatusUnposted = 1;
    ASSERT_EQ(APLIMITS.add(), 0);
    // The report is told its format by the id as text. Storing a changed format keeps the id, so
    // this stays right for later runs in the same test.
    REPORTFILTER = std::to_string(APL.LimitID);
  }
  // The printer and the clock are put back before the base fixture closes the company.
  void TearDown() override {
    printed.restore();
    klv::rt::release_clock();
    SubStatModule() = {};
    klv_test::CompanyTest::TearDown();
  }

  static void user(klv::rt::Long employee) {
    USERFILE.clear();
    USR.UserID = "TST";
    USR.EmployeeID = employee;
    // An employee makes the user a limited one; 0 means no employee and access to the jobs without
    // a limit.
    USR.JobAccessCode = employee != 0 ? "0" : "1";
    USR.MessageOptions = "00000000000000000000";
    ASSERT_EQ(USERFILE.add(), 0);
  }
  static void job(const char* id, const char* name) {
    JCHEADER.clear();
    JCH.JobID = id;
    JCH.JobName = name;
    JCH.Active = 1;
    ASSERT_EQ(JCHEADER.add(), 0);
  }
  static void vendor(klv::rt::ULong id, const char* name) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Phone = "303-555-0100";
    APV.Active = 1;
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  // Vendor 0 stands for a line without a vendor. Type "S" is a subcontract line and "M" a material
  // line. Without an original amount the contract is taken as unchanged, so original and current
  // are equal.
  static void cost_line(const char* jobId, const char* code, klv::rt::Long vendorId, const char* current,
                        const char* type = "S", const char* original = nullptr) {
    // The counter runs on through the tests of one process, so two lines cannot get the same
    // record id.
    static int n = 0;
    JCCOST.clear();
    JCC.RecordID = std::string("R") + std::to_string(++n);
    JCC.JobID = jobId;
    JCC.CostCode = code;
    JCC.EntryMask = code;
    JCC.CostType = type;
    JCC.VendorNo = vendorId;
    JCC.Description = std::string("Line ") + code;
    JCC.CurrentBudget = std::string_view(current);
    JCC.OriginalContract = std::string_view(original ? original : current);
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  }
  // A subcontract invoice; the buffer keeps it for the test to change and put.
  static void sub_invoice(klv::rt::Long id, const char* jobId, const char* code, const char* approved,
                          const char* retention, const char* payments, const char* type = "S") {
    APINV.clear();
    // The vendor is fixed to 5, so the cost line an invoice goes with should belong to Able
    // Framing.
    API.InvoiceID = id;
    API.VendorID = 5;
    API.InvoiceNo = "INV-" + std::to_string(id);
    API.Type = type;
    API.JobID = jobId;
    API.CostCode = code;
    API.ApprovedAmount = std::string_view(approved);
    API.Retention = std::string_view(retention);
    API.Payments = std::string_view(payments);
    API.PayStatusFlag = "O";
    API.InvoiceDate = T - 30;
    API.PaidDate = T - 5;
    // Check number and paid date are the same as in a payment() made with "1001". A test that
    // wants payments apart from the invoice's own columns uses other check numbers.
    API.CheckNo = "1001";
    API.Posted = 1;
    ASSERT_EQ(APINV.add(), 0) << APINV.error();
  }
  static void payment(klv::rt::Long id, klv::rt::Long invoice, const char* amount, const char* check) {
    APINVPMT.clear();
    APIP.RecordID = id;
    APIP.InvoiceID = invoice;
    APIP.AmountPaid = std::string_view(amount);
    APIP.Posted = 1;
    APIP.PaidDate = T - 5;
    APIP.CheckNo = check;
    ASSERT_EQ(APINVPMT.add(), 0);
  }
  // With header false just the detail line is written, for the case of a change order that is not
  // on file.
  static void change_order(klv::rt::Long coid, const char* status, const char* jobId, const char* code,
                           const char* amount, bool header = true) {
    if (header) {
      JCCOH_FILE.clear();
      JCCOH.COID = coid;
      JCCOH.JobID = jobId;
      JCCOH.Status = status;
      ASSERT_EQ(JCCOH_FILE.add(), 0);
    }
    JCCOD_FILE.clear();
    JCCOD.COID = coid;
    JCCOD.JobID = jobId;
    JCCOD.CostCode = code;
    JCCOD.BudgetRevisionAmt = std::string_view(amount);
    ASSERT_EQ(JCCOD_FILE.add(), 0);
  }
  // Writes the changed buffer back to the format's row; it relies on that row still being the
  // current one.
  static void store_format() { ASSERT_EQ(APLIMITS.put(), 0); }

  // Copies the export rows of the last run. The queue counts from 1, and trailing blanks are
  // clipped while tabs stay, so expected rows must carry their closing tabs.
  static std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (long i = 1; i <= RXQUEUE.records(); ++i) {
      RXQUEUE.get(i);
      out.push_back(klv::rt::clip(RXQUEUE.buf.RXLINE.str()));
    }
    return out;
  }
  // Compares the whole row, so a row that merely begins with the wanted text does not count.
  static bool has(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }
  // The index of a row (rows.size() when absent).
  static std::size_t at(const std::vector<std::string>& rows, const std::string& row) {
    return static_cast<std::size_t>(std::find(rows.begin(), rows.end(), row) - rows.begin());
  }
  // Works on the last job, so at least one must have been printed. Runs of blanks are squeezed,
  // which lets the tests write a printed row with single spaces between the columns.
  std::string printed_text() const {
    return klv_test::squeeze_blanks(klv_test::pdf_layout_text(printed.printer->jobs().back().path));
  }
  // The pages of the last printed job.
  long printed_pages() const {
    // The extracted text has one form feed per page, so counting them gives the number of pages.
    const std::string text = klv_test::pdf_layout_text(printed.printer->jobs().back().path);
    return static_cast<long>(std::count(text.begin(), text.end(), '\f'));
  }
  // Runs the report with a driver in place and demands exactly one new job, so printed_text()
  // cannot read a page from an earlier run.
  void run() {
    const auto before = printed.printer->jobs().size();
    klv::ui::ScriptDriver s;
    klvap::PrintAPSubStatSummary();
    ASSERT_EQ(printed.printer->jobs().size(), before + 1) << "one printed job";
  }
};

// Follows one invoice of 4,000.00 with 400.00 retention, paid in full by a single check, and then
// the same invoice with a back charge.
TEST_F(SubStatSummaryTest, PaidByOnePaymentCountsAsPaidWithItsRetention) {
  cost_line("100000", "01-100", 5, "10000.00");
  sub_invoice(1, "100000", "01-100", "4000.00", "400.00", "3600.00");
  payment(1, 1, "3600.00", "1001");
  run();
  EXPECT_EQ(GLOBALRESPONSE, 1);
  auto r = rows();
  EXPECT_TRUE(has(r, "01-100  Line 01-100\t\t\tAble Framing (5)\t\t\t303-555-0100"));
  // Billed is 4,000.00 gross less 400.00 retention, which is 3,600.00 net; the balance is
  // 10,000.00 - 3,600.00 = 6,400.00.
  EXPECT_TRUE(has(r, "Change Orders:\t0.00\t\tBilled:\t4,000.00\t400.00\t400.00\t0.00\t3,600.00\t6,400.00"));
  EXPECT_TRUE(has(r, "Current Contract:\t10,000.00\t\tPaid:\t3,600.00\t400.00\t400.00\t0.00\t3,600.00\t6,400.00"));

  // A back charge of 100.00 on the same invoice.
  API.BackCharged = 100;
  ASSERT_EQ(APINV.put(), 0);
  run();
  r = rows();
  // The back charge raises the gross to 4,100.00 and is taken off again: 4,100.00 - 400.00 -
  // 100.00 = 3,600.00 net. The balance falls by it as well, 10,000.00 - 3,600.00 - 100.00 =
  // 6,300.00.
  EXPECT_TRUE(has(r, "Change Orders:\t0.00\t\tBilled:\t4,100.00\t400.00\t400.00\t100.00\t3,600.00\t6,300.00"));
  // In the job totals the billed figures stand beside the original contract, not beside the change
  // orders. With a single cost line the amounts are the same.
  EXPECT_TRUE(has(r, "Original Contract:\t10,000.00\t\tBilled:\t4,100.00\t400.00\t400.00\t100.00\t3,600.00\t6,300.00"))
      << "the job totals";
  const std::string text = printed_text();
  EXPECT_NE(text.find("Subcontractor Status Summary"), std::string::npos);
  EXPECT_NE(text.find("100000 Main Street Clinic"), std::string::npos) << text;
  EXPECT_NE(text.find("Billed: 4,100.00 400.00 400.00 100.00 3,600.00 6,300.00"), std::string::npos) << text;
  EXPECT_NE(text.find("Report Totals"), std::string::npos);
}

// Two sources meet on one cost line: a subcontract invoice paid by two checks, and the detail line
// of a trade invoice from another vendor.
TEST_F(SubStatSummaryTest, SeveralPaymentsAddTheirOwnRowsAndATradeInvoiceItsLinesOnTheCostLine) {
  cost_line("100000", "01-100", 5, "10000.00");
  // Unpaid by the check columns (two payments): its own row adds nothing to the paid gross.
  sub_invoice(1, "100000", "01-100", "1000.00", "0.00", "900.00");
  payment(1, 1, "500.00", "2001");
  payment(2, 1, "400.00", "2002");
  // A trade invoice: one line on the cost line (500.00, 200.00 of it paid), one elsewhere.
  APINV.clear();
  // The header has no cost code or amount; these come from the detail lines added below.
  API.InvoiceID = 2;
  API.VendorID = 6;
  API.InvoiceNo = "T-2";
  API.Type = "T";
  API.JobID = "100000";
  API.Posted = 1;
  ASSERT_EQ(APINV.add(), 0);
  // The line on 02-200 is there to be ignored: counted in, it would raise the billed gross to
  // 2,000.00.
  for (const char* code : {"01-100", "02-200"}) {
    APDETAIL.clear();
    APD.InvoiceID = 2;
    APD.JobID = "100000";
    APD.CostCode = code;
    APD.TotalAmount = 500;
    ASSERT_EQ(APDETAIL.add(), 0);
    if (std::string(code) == "01-100") {
      APDETPMT.clear();
      // The add of the detail line has filled in its id, which ties the payment to that line and
      // not to the invoice.
      APDP.DetailID = APD.DetailID;
      APDP.AmountPaid = 200;
      ASSERT_EQ(APDETPMT.add(), 0);
    }
  }
  run();
  const auto r = rows();
  // Billed: 1,000.00 + 500.00 gross, net 1,000.00 + 200.00; paid: 500 + 400 + 200.
  EXPECT_TRUE(has(r, "Change Orders:\t0.00\t\tBilled:\t1,500.00\t0.00\t0.00\t0.00\t1,200.00\t8,800.00"));
  // The balance is taken from the net figure: 10,000.00 - 1,100.00 = 8,900.00 here, and 10,000.00
  // - 1,200.00 = 8,800.00 in the billed row.
  EXPECT_TRUE(has(r, "Current Contract:\t10,000.00\t\tPaid:\t1,100.00\t0.00\t0.00\t0.00\t1,100.00\t8,900.00"));
}

// Approved and internal change orders are added up, pending ones have a row of their own, and a
// rejected one or one without a header counts nowhere.
TEST_F(SubStatSummaryTest, ChangeOrdersCountByTheirHeadersStatus) {
  // The current amount already holds the 1,000.00 of change orders on top of the original
  // 9,000.00.
  cost_line("100000", "01-100", 5, "10000.00", "S", "9000.00");
  change_order(1, "Approved", "100000", "01-100", "600.00");
  change_order(2, "Internal", "100000", "01-100", "400.00");
  change_order(3, "Pending", "100000", "01-100", "250.00");
  change_order(4, "Rejected", "100000", "01-100", "1000.00");
  change_order(5, "", "100000", "01-100", "77.00", false);  // its change order is not on file
  run();
  const auto r = rows();
  EXPECT_TRUE(has(r, "Original Contract:\t9,000.00"));
  // 600.00 + 400.00 = 1,000.00. The balance stays at 10,000.00, so the change orders are not added
  // to the current contract a second time.
  EXPECT_TRUE(has(r, "Change Orders:\t1,000.00\t\tBilled:\t0.00\t0.00\t0.00\t0.00\t0.00\t10,000.00"));
  EXPECT_TRUE(has(r, "Pending COs:\t250.00"));
}

// The differentials keep the small balances of the jobs that were dropped, so that the money does
// not simply vanish from the report.
TEST_F(SubStatSummaryTest, UncompletedJobsOnlyDropJobsWithinTheToleranceLimitsIncluded) {
  // Tolerance 5: a job left with 3.00 billed and -2.00 paid is dropped, one with 5.00 and
  // 5.00 too, one with 5.01 prints.
  APL.NonJob = 1;
  // The tolerance in money that is used when the format asks for uncompleted contracts.
  APL.FPTo = 5;
  store_format();
  job("300000", "Third Job");
  cost_line("100000", "01-100", 5, "1000.00");
  sub_invoice(1, "100000", "01-100", "997.00", "0.00", "1002.00");
  // sub_invoice stores an open invoice, so the paid flag is set in the buffer it left behind and
  // put again. The same is done for the other two jobs.
  API.PayStatusFlag = "P";
  ASSERT_EQ(APINV.put(), 0);
  cost_line("200000", "01-100", 5, "1000.00");
  // Leaves 1,000.00 - 995.00 = 5.00, exactly the tolerance, which still counts as completed.
  sub_invoice(2, "200000", "01-100", "995.00", "0.00", "995.00");
  API.PayStatusFlag = "P";
  ASSERT_EQ(APINV.put(), 0);
  cost_line("300000", "01-100", 5, "1000.00");
  // Leaves 1,000.00 - 994.99 = 5.01, one cent over the tolerance, so this job must print.
  sub_invoice(3, "300000", "01-100", "994.99", "0.00", "994.99");
  API.PayStatusFlag = "P";
  ASSERT_EQ(APINV.put(), 0);
  run();
  const auto r = rows();
  const std::string text = printed_text();
  EXPECT_EQ(text.find("Main Street Clinic"), std::string::npos);
  EXPECT_EQ(text.find("Harbor Warehouse"), std::string::npos);
  EXPECT_NE(text.find("300000 Third Job"), std::string::npos);
  // Billed 3.00 + 5.00; paid: the first job's net amount 997.00 was paid, so 3.00 + 5.00 too.
  EXPECT_TRUE(has(r, "\tTolerance:\t5.00\t\tBilled Balance Differential:\t\t8.00\t\tPaid Balance Differential:\t\t8.00"));
  // The 5.01 of the printed job is not part of the differential; with it the sum would be 13.01.
  EXPECT_NE(text.find("Billed Balance Differential: 8.00"), std::string::npos) << text;
}

// In the totals format the subcontractor groups follow each other on one page. The checks go by
// distance from the header row, so they also fix the order of the rows in between.
TEST_F(SubStatSummaryTest, TotalsBySubcontractorPrintAHeaderAndASpaceWithoutPageBreaks) {
  APL.ReportFormat = "T";
  APL.NameTo = "S";
  store_format();
  // Able Framing has lines on two jobs, which shows that the totals run across jobs.
  cost_line("100000", "01-100", 5, "1000.00");
  cost_line("200000", "01-100", 5, "2000.00");
  cost_line("100000", "02-200", 6, "500.00");
  run();
  const auto r = rows();
  EXPECT_EQ(r[1], "Subcontractor Status Totals");
  const auto able = at(r, "\t\t\t\t\t5\tAble Framing"), baker = at(r, "\t\t\t\t\t6\tBaker Drywall");
  // at() gives the size of the list for a missing row, so these checks guard the indexing below.
  ASSERT_LT(able, r.size());
  ASSERT_LT(baker, r.size());
  EXPECT_LT(able, baker);
  EXPECT_EQ(r[able + 1], "Totals for this Subcontractor");
  // 1,000.00 + 2,000.00 from the two jobs of vendor 5.
  EXPECT_EQ(r[able + 4], "Current Contract:\t3,000.00");
  EXPECT_EQ(r[able + 7], "") << "the space after the totals";
  EXPECT_EQ(r[able + 8], "\t\t\t\t\t6\tBaker Drywall") << "no page break rows";
  EXPECT_TRUE(has(r, "Report Totals"));
  // Groups and report totals share the page, unlike the totals by job, which take a page for each
  // job.
  EXPECT_EQ(printed_pages(), 1);

  // Alphabetic order by name puts Baker first once its name sorts before Able's.
  APVENDOR.clear();
  APV.VendorID = 6;
  // The full row is loaded before the name is changed, so the put keeps the phone and the other
  // fields.
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  // The first names sorted the same way by number and by name. With this one the two orders
  // differ, so the check below can tell them apart.
  APV.VendorName = "Aaron Drywall";
  ASSERT_EQ(APVENDOR.put(), 0);
  APL.PrintOrder = "A";
  store_format();
  run();
  const auto again = rows();
  EXPECT_LT(at(again, "\t\t\t\t\t6\tAaron Drywall"), at(again, "\t\t\t\t\t5\tAble Framing"));
}

// The summary by subcontractor first, then the same format switched to materials, where the
// caption on paper and the one in the export differ.
TEST_F(SubStatSummaryTest, SummaryBySubcontractorBreaksThePageAfterEachAndMaterialsRenameTheTotals) {
  APL.NameTo = "S";
  store_format();
  cost_line("100000", "01-100", 5, "1000.00");
  cost_line("100000", "02-200", 6, "500.00");
  run();
  auto r = rows();
  EXPECT_TRUE(has(r, "100000  Main Street Clinic\t\t\t01-100"));
  const auto totals = at(r, "Totals for this Subcontractor");
  // Makes sure that the three rows after the totals exist before they are read.
  ASSERT_LT(totals + 8, r.size());
  // Three empty rows follow, where the totals format has a single space before the next header.
  EXPECT_EQ(r[totals + 6], "");
  EXPECT_EQ(r[totals + 7], "");
  EXPECT_EQ(r[totals + 8], "");
  // Two subcontractors and the report totals, a page for each.
  EXPECT_EQ(printed_pages(), 3) << "a page per subcontractor and the report totals";
  std::string text = printed_text();
  EXPECT_NE(text.find("Gross"), std::string::npos);

  // Materials: the lines of cost type "M" (with or without a vendor), the totals read "Totals
  // for this Vendor" on paper only, four columns left out.
  APL.DuplicateAmount = 1;
  APL.ReportFormat = "S";
  store_format();
  // A material line without a vendor is still reported, whereas a subcontract line without one is
  // left out.
  cost_line("200000", "03-300", 0, "700.00", "M");
  cost_line("200000", "04-400", 5, "800.00", "M");
  run();
  r = rows();
  EXPECT_EQ(r[1], "Material Code Status Summary");
  // The export keeps the subcontractor caption; the change to "Vendor" is checked in the printed
  // text below.
  EXPECT_TRUE(has(r, "Totals for this Subcontractor"));
  EXPECT_FALSE(has(r, "100000  Main Street Clinic\t\t\t01-100")) << "subcontract lines are left out";
  EXPECT_TRUE(has(r, "200000  Harbor Warehouse\t\t\t03-300"));
  text = printed_text();
  EXPECT_NE(text.find("Totals for this Vendor"), std::string::npos) << text;
  // The words stand in column headings, so their absence shows that the columns were dropped along
  // with the figures.
  EXPECT_EQ(text.find("Withheld"), std::string::npos);
  EXPECT_EQ(text.find("Gross"), std::string::npos);
}

// The line with a known vendor stands between the two without one. A phone number left over from
// vendor 5 would turn up in the row of vendor 77, which is expected to end in bare tabs.
TEST_F(SubStatSummaryTest, AVendorNotOnFileIsCaptionedAsMissingWithoutTheLastVendorsPhone) {
  APL.DuplicateAmount = 1;
  store_format();
  cost_line("200000", "03-300", 0, "700.00", "M");
  cost_line("200000", "04-400", 5, "800.00", "M");
  cost_line("200000", "05-500", 77, "900.00", "M");  // vendor 77 is not on file
  run();
  const auto r = rows();
  const auto none = at(r, "03-300  Line 03-300\t\t\tNo Vendor Assigned\t\t\t");
  const auto able = at(r, "04-400  Line 04-400\t\t\tAble Framing (5)\t\t\t303-555-0100");
  const auto missing = at(r, "05-500  Line 05-500\t\t\tNo Vendor Assigned\t\t\t");
  // The chain proves order and presence together: a missing row gets the size of the list, and the
  // last check would then fail.
  EXPECT_LT(none, able);
  EXPECT_LT(able, missing);
  EXPECT_LT(missing, r.size());
}

// The counterpart by job to the totals by subcontractor: the rows have the same spacing, but here
// a new page starts after each job.
TEST_F(SubStatSummaryTest, JobTotalsFormatPrintsEachJobsTotalsThenASpaceAndAPageBreak) {
  APL.ReportFormat = "T";
  store_format();
  cost_line("100000", "01-100", 5, "1000.00");
  cost_line("200000", "01-100", 6, "2000.00");
  run();
  const auto r = rows();
  const auto first = at(r, "\t\t\t\t\t100000\tMain Street Clinic");
  ASSERT_LT(first + 7, r.size());
  EXPECT_EQ(r[first + 1], "Job Totals");
  EXPECT_EQ(r[first + 7], "");
  EXPECT_EQ(r[first + 8], "\t\t\t\t\t200000\tHarbor Warehouse");
  // One page for each of the two jobs and one for the report totals.
  EXPECT_EQ(printed_pages(), 3);
  const std::string text = printed_text();
  EXPECT_NE(text.find("Subcontractor Status Totals"), std::string::npos);
  EXPECT_EQ(text.find("01-100 Line"), std::string::npos) << "no cost line in the totals format";
  // The export closes with the parameter lines 1 to 9.
  const auto params = at(r, "Report Parameters:");
  ASSERT_LT(params + 1, r.size());
  // An empty row sets the parameters apart from the report above them.
  EXPECT_EQ(r[params - 1], "");
  EXPECT_EQ(r[params + 1], "Accounts Payable > Reports > Subcontract Report");
}

// Runs the same format twice and asks the finished PDF for its page size, so it tests the page
// that was really written and not a setting.
TEST_F(SubStatSummaryTest, LandscapeFormatPrintsOnALandscapePage) {
  cost_line("100000", "01-100", 5, "1000.00");
  // Reads the output of pdfinfo and keeps the "Page size:" line. If the tool cannot be run the
  // text stays empty and the checks below fail rather than pass unnoticed.
  const auto page_size = [this] {
    std::string out;
    const std::string cmd = "pdfinfo '" + printed.printer->jobs().back().path + "' 2>/dev/null";
    FILE* f = popen(cmd.c_str(), "r");
    char buf[4096];
    while (f && fgets(buf, sizeof buf, f))
      if (std::string(buf).rfind("Page size:", 0) == 0) out = buf;
    if (f) pclose(f);
    return out;
  };
  run();
  // In points, 72 to the inch: 612 x 792 is 8.5 x 11 inches upright. The format has no orientation
  // yet, so this is also the default.
  EXPECT_NE(page_size().find("612 x 792"), std::string::npos) << page_size();
  APL.Orientation = "L";
  store_format();
  run();
  EXPECT_NE(page_size().find("792 x 612"), std::string::npos) << page_size();
  // Turning the page must not lose figures: the totals row still has its full set of columns.
  EXPECT_NE(printed_text().find("Current Contract: 1,000.00 Paid: 0.00 0.00 0.00 0.00 0.00 1,000.00"), std::string::npos);
}

// When the limits leave nothing over, the user gets a notice with the number of cost lines read,
// and the report ends as not done.
TEST_F(SubStatSummaryTest, NothingToPrintCountsTheCostLinesUnderTheProgressTitleCalculatingTotals) {
  cost_line("100000", "01-100", 0, "1000.00");  // no subcontractor: left out
  cost_line("100000", "01-200", 0, "1000.00");
  cost_line("100000", "01-300", 0, "1000.00");
  // A record in another table, so that a count of 4 would show that invoices had been counted too.
  sub_invoice(1, "100000", "01-100", "10.00", "0.00", "0.00");
  GLO::PrintPreview = 1;
  NoticeDriver s;
  // The script expects the progress window first and the notice after it.
  s.expect_window("Calculating Totals");
  s.answer("&Ok", "Your Limits have excluded all 3 records!");
  klvap::PrintAPSubStatSummary();
  s.verify_done();
  // One notice and no second message; its title is checked here because the script compares just
  // the text.
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].title, "Nothing to Print...");
  // A finished report answers 1, as in the first test; 2 tells the caller that nothing was
  // printed.
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

// Covers both ways into the report. Called directly it must find the manager from the signed-in
// user; after the dispatcher's hand-over it must take the value it was given.
TEST_F(SubStatSummaryTest, CalledDirectlyTheReportWorksOutTheManagedJobsItself) {
  // The signed-in user is project manager 7, limited to the jobs he manages.
  USERFILE.clear();
  USR.UserID = "TST";
  // SetUp has already added this user, so the row is loaded and changed; a second add would make a
  // duplicate.
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.EmployeeID = 7;
  USR.JobAccessCode = "0";
  ASSERT_EQ(USERFILE.put(), 0);
  PREMP.clear();
  PRE.EmployeeID = 7;
  PRE.EmployeeName = "Pat Manager";
  PRE.IsProjectManager = 1;
  ASSERT_EQ(PREMP.add(), 0);
  JCMANAGER.clear();
  // This row makes job 200000 one of his jobs; job 100000 has none and must drop out.
  JCM.JobID = "200000";
  JCM.EmployeeID = 7;
  JCM.Position = "Project Manager";
  ASSERT_EQ(JCMANAGER.add(), 0);
  cost_line("100000", "01-100", 5, "1000.00");
  cost_line("200000", "01-100", 5, "2000.00");
  run();
  const auto r = rows();
  EXPECT_FALSE(has(r, "Current Contract:\t1,000.00")) << "job 100000 is not his";
  EXPECT_TRUE(has(r, "Current Contract:\t2,000.00"));
  // The sum of both jobs would show that the limit was missed in the report totals.
  EXPECT_FALSE(has(r, "Current Contract:\t3,000.00"));
  EXPECT_TRUE(has(r, "Jobs managed by Pat Manager only"));
  EXPECT_NE(printed_text().find("Jobs managed by Pat Manager only"), std::string::npos);

  // Handed over by the dispatcher, the report keeps the dispatcher's (here: no limit).
  SubStatModule().HandedOver = true;
  // The value 0 means no limit and wins over the user's own rights while HandedOver is set, so
  // both jobs are back: 1,000.00 + 2,000.00.
  SubStatModule().SubStatManagerID = 0;
  run();
  EXPECT_TRUE(has(rows(), "Current Contract:\t3,000.00"));
}

// The filter has to be a plain format id. A condition in its place is answered with a message, and
// neither a printed job nor a completed response may follow.
TEST_F(SubStatSummaryTest, AFilterThatIsNoFormatIdIsRefused) {
  cost_line("100000", "01-100", 5, "1000.00");
  REPORTFILTER = "APL:LimitID > 0";
  NoticeDriver s;
  s.answer(1);
  klvap::PrintAPSubStatSummary();
  EXPECT_TRUE(printed.printer->jobs().empty());
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

}  // namespace
}  // namespace sub_stat_summary_test

// The aged open payables printout over a small company: each open invoice in the age column
// its due date gives (printed, exported and listed alike), a settled invoice counted but
// not printed, the vendor and grand totals and the total selected for payment, the export
// rows column for column, and the list rows in list mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/printouts/PrintAPAged.hpp"
#include "klvap/linked.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"
#include "../printer_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_print_ap_aged_test {

namespace {

using namespace klvdata;
using klv::rt::Dec;
using klvap::aging::Aging;

const klv::rt::Long T = klv::rt::date(6, 15, 2025);
Dec D(const char* s) { return *Dec::parse(s); }

class PrintAPAgedTest : public klv_test::CompanyTest {
 protected:
  PrintAPAgedTest() : klv_test::CompanyTest("klvaged") {}
  klv_test::PrintedToFiles printed;

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::InstallReportFrameServices();
    printed.install(root);
    klv::rt::fix_clock(T, 0);
    COMPANYNAME = "Test Builders";
    USERID = "TST";
    GLO::PrintPreview = 0;
    EXPORTME = 0;
    GENERIC = 0;
    REPORTSHADINGCOLOR = -1;
    USERFILE.clear();
    USR.UserID = "TST";
    USR.AccessFlags = "11111111111111111111";
    ASSERT_EQ(USERFILE.add(), 0);
    vendor(10, "Able Concrete");
    vendor(20, "Baker Steel");
    // Able: one invoice in each age column and one without a due date.
    const klv::rt::Long dues[] = {T, T - 1, T - 31, T - 61, T - 91, 0};
    for (int i = 0; i < 6; ++i) invoice(1 + i, 10, "100.00", dues[i]);
    // Baker: an open invoice with a pending payment and one settled by its payments.
    invoice(11, 20, "500.00", T - 30);
    API.PendingPayments = std::string_view("200.00");
    API.Retention = std::string_view("50.00");
    ASSERT_EQ(APINV.put(), 0);
    invoice(12, 20, "80.00", T - 5);
    API.Payments = std::string_view("80.00");
    ASSERT_EQ(APINV.put(), 0);
    APINVPMT.clear();
    APIP.RecordID = 1;
    APIP.InvoiceID = 12;
    APIP.AmountPaid = std::string_view("80.00");
    APIP.FPPosted = 3;
    APIP.Posted = 1;
    APIP.PaidDate = T - 2;
    ASSERT_EQ(APINVPMT.add(), 0);
    APLIMITS.clear();
    APL.Report = "Posted Invoice Analysis";
    APL.ReportFormat = "Ag";
    APL.PayStatusOpen = APL.PayStatusReady = 1;
    APL.InvoicePrintOrder = "P";
    ASSERT_EQ(APLIMITS.add(), 0);
    REPORTFILTER = std::to_string(APL.LimitID);
  }
  void TearDown() override {
    printed.restore();
    klv::rt::release_clock();
    Aging().ListOnly = 0;
    klv_test::CompanyTest::TearDown();
  }
  static void vendor(klv::rt::ULong id, const char* name) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Phone = "303-555-0100";
    APV.Active = 1;
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  static void invoice(klv::rt::Long id, klv::rt::Long vendorId, const char* amount, klv::rt::Long due) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendorId;
    API.InvoiceNo = "N-" + std::to_string(id);
    API.Type = "T";
    API.PayStatusFlag = "O";
    API.ApprovedAmount = std::string_view(amount);
    API.InvoiceDate = T - 100;
    API.DueDate = due;
    API.FPPosted = 3;
    ASSERT_EQ(APINV.add(), 0);
  }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (long i = 1; i <= RXQUEUE.records(); ++i) {
      RXQUEUE.get(i);
      out.push_back(klv::rt::clip(RXQUEUE.buf.RXLINE.str()));
    }
    return out;
  }
  static bool has(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }
};

TEST_F(PrintAPAgedTest, EachOpenInvoiceInItsAgeColumnWithTotalsAndExportRows) {
  const auto jobs = printed.printer->jobs().size();
  klv::ui::ScriptDriver s;
  klvap::PrintAPAged();
  s.verify_done();
  ASSERT_EQ(printed.printer->jobs().size(), jobs + 1);
  const std::string text =
      klv_test::squeeze_blanks(klv_test::pdf_layout_text(printed.printer->jobs().back().path));
  EXPECT_NE(text.find("Aged Open Payables Report"), std::string::npos) << text;
  EXPECT_NE(text.find("Grand Totals:"), std::string::npos);
  EXPECT_NE(text.find("Total Selected for Payment:"), std::string::npos);
  EXPECT_EQ(text.find("N-12"), std::string::npos) << "a settled invoice prints no line";
  // Printed without a preview nothing can be exported: no rows are kept.
  EXPECT_EQ(RXQUEUE.records(), 0);

  // Previewed, the export button has its rows.
  GLO::PrintPreview = 1;
  klv::ui::ScriptDriver p;
  p.expect_window("Aged Open Payables Report").press(klv::report::preview_equates::EXIT);
  klvap::PrintAPAged();
  p.verify_done();
  const auto r = rows();
  ASSERT_GE(r.size(), 6u);
  EXPECT_EQ(r[0], "Test Builders");
  EXPECT_EQ(r[1], "Aged Open Payables Report");
  EXPECT_EQ(r[2], "");
  EXPECT_EQ(r[4], "Invoice\tDefault\tInvoice\t\t\tNot\t\t\t\t1-30 days\t31-60 days\t61-90 days\tOver 90 days");
  EXPECT_TRUE(has(r, "Able Concrete\t\t\t\tVendor # 10\t\t303-555-0100"));
  const std::string invDate = "03/07/25";
  // The columns: current right after the due date, over 90 four columns further.
  EXPECT_TRUE(has(r, "N-1\t\t" + invDate + "\t3\t0.00\t0.00\t0.00\t06/15/25\t100.00")) << r[7];
  EXPECT_TRUE(has(r, "N-2\t\t" + invDate + "\t3\t0.00\t0.00\t0.00\t06/14/25\t\t100.00"));
  EXPECT_TRUE(has(r, "N-3\t\t" + invDate + "\t3\t0.00\t0.00\t0.00\t05/15/25\t\t\t100.00"));
  EXPECT_TRUE(has(r, "N-4\t\t" + invDate + "\t3\t0.00\t0.00\t0.00\t04/15/25\t\t\t\t100.00"));
  EXPECT_TRUE(has(r, "N-5\t\t" + invDate + "\t3\t0.00\t0.00\t0.00\t03/16/25\t\t\t\t\t100.00"));
  EXPECT_TRUE(has(r, "N-6\t\t" + invDate + "\t3\t0.00\t0.00\t0.00\t\t100.00")) << "no due date: current";
  EXPECT_TRUE(has(r, "Vendor Totals:\t\tGross:\t600.00\tDiscount:\t\t\t0.00\t200.00\t100.00\t100.00\t100.00\t100.00"));
  EXPECT_TRUE(has(r, "\t\tNumber of Invoices:\t6\tNumber of Jobs:\t0"));
  // Baker: the retention is left out of the line and of the aging; the settled invoice
  // counts among the invoices.
  EXPECT_TRUE(has(r, "N-11\t\t" + invDate + "\t3\t50.00\t0.00\t0.00\t05/16/25\t\t450.00"));
  EXPECT_TRUE(has(r, "\t\tNumber of Invoices:\t2\tNumber of Jobs:\t0"));
  EXPECT_TRUE(has(r, "Grand Totals:\t\tGross:\t1,100.00\tDiscount:\t\t\t0.00\t200.00\t550.00\t100.00\t100.00\t100.00"));
  EXPECT_TRUE(has(r, "\t\tNet Due:\t1,050.00\tRetainage:\t50.00"));
  EXPECT_TRUE(has(r, "\t\tNumber of Invoices:\t8\tNumber of Jobs:\t0"));
  EXPECT_TRUE(has(r, "\t\t\t\t\t\t\tTotal Selected for Payment:\t\t200.00"));
  EXPECT_EQ(r[r.size() - 2], "Report Parameters:");
}

// In list mode with preview wanted: nothing is shown or printed; every printed line is a
// list row numbered from 1 with its open amount in exactly its column.
TEST_F(PrintAPAgedTest, ListModeRowsOneColumnEach) {
  GLO::PrintPreview = 1;
  Aging().ListOnly = 4;
  int opened = 0;
  const auto view = klvap::Linked("ListAPAgingHistory");
  klvap::Link("ListAPAgingHistory", [&] { ++opened; });
  const auto jobs = printed.printer->jobs().size();
  klv::ui::ScriptDriver s;
  klvap::PrintAPAged();
  s.verify_done();
  klvap::Link("ListAPAgingHistory", view);  // the real view back for the tests that follow
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(printed.printer->jobs().size(), jobs);
  const auto& adq = Aging().ADQ;
  ASSERT_EQ(adq.size(), 7u);
  Dec buckets[5];
  for (std::size_t i = 0; i < adq.size(); ++i) {
    const auto& a = adq[i];
    EXPECT_EQ(a.RECORDID, i + 1);
    const Dec cols[5] = {a.CURRENT.dec(), a.AGING1_30.dec(), a.AGING31_60.dec(), a.AGING61_90.dec(), a.AGINGOVER90.dec()};
    int filled = 0;
    for (int c = 0; c < 5; ++c) {
      filled += !cols[c].is_zero();
      buckets[c] += cols[c];
    }
    EXPECT_EQ(filled, 1) << a.INVOICENO;
  }
  EXPECT_EQ(buckets[0], D("200.00"));
  EXPECT_EQ(buckets[1], D("550.00"));
  EXPECT_EQ(buckets[4], D("100.00"));
}

// "Include Insurance Information": the coverages on file in their order, then the
// certificates in EXPIRE; a vendor with none gets no block.
TEST_F(PrintAPAgedTest, InsuranceLinesUnderTheVendorHeading) {
  APVENDOR.clear();
  APV.VendorID = 10;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.WCompFile = 1;
  APV.WCompCarrier = "State Fund";
  APV.WCompPolicy = "WC-77";
  APV.WCompExpire = T + 30;
  APV.WCompCoverage = std::string_view("1000000.00");
  APV.WCompSurcharge = std::string_view("2.50");
  APV.WCompCompliance = "M";
  APV.LiabFile = 1;
  APV.LiabCarrier = "Acme Mutual";
  APV.LiabCompliance = "Q";
  ASSERT_EQ(APVENDOR.put(), 0);
  for (int certificate : {1, 0}) {
    EXPIRE.clear();
    EXP.VendorID = 10;
    EXP.Document = certificate ? "Contractor License" : "Old Bond";
    EXP.Certificate = static_cast<klv::rt::Byte>(certificate);
    EXP.Compliance = "C";
    ASSERT_EQ(EXPIRE.add(), 0);
  }
  APL.SelectedInvoices = 1;
  ASSERT_EQ(APLIMITS.put(), 0);
  GLO::PrintPreview = 1;
  klv::ui::ScriptDriver s;
  s.expect_window("Aged Open Payables Report").press(klv::report::preview_equates::EXIT);
  klvap::PrintAPAged();
  s.verify_done();
  const auto r = rows();
  const auto at = std::find(r.begin(), r.end(), "Able Concrete\t\t\t\tVendor # 10\t\t303-555-0100");
  ASSERT_NE(at, r.end());
  ASSERT_GE(r.end() - at, 6);
  EXPECT_EQ(at[1], "\tInsurance Type\t\tCarrier\t\tPolicy Number\t\tExpires\tCoverage Amt\tSurcharge\tCompliance Status");
  EXPECT_EQ(at[2], "\tGeneral Liability\t\tAcme Mutual\t\t\t\t\t0.00\t0.00%\t");
  EXPECT_EQ(at[3], "\tWorkers Compensation\t\tState Fund\t\tWC-77\t\t07/15/25\t1,000,000.00\t2.50%\t"
                   "Compliant with minor deficiencies");
  EXPECT_EQ(at[4], "\tContractor License\t\t\t\t\t\t\t0.00\t0.00%\tCompliant");
  EXPECT_EQ(at[5], std::string(150, '-'));
  // Baker has none: its heading is followed by its first invoice.
  const auto baker = std::find(r.begin(), r.end(), "Baker Steel\t\t\t\tVendor # 20\t\t303-555-0100");
  ASSERT_NE(baker, r.end());
  EXPECT_EQ(baker[1].rfind("N-11\t", 0), 0u);
}

// Separated by job: the invoices without a job first under "Non-Job Entries", a job not on
// file "Not Found", each job's totals followed by three blank rows; a vendor block under a
// job counts that job's invoices.
TEST_F(PrintAPAgedTest, SeparatedByJob) {
  for (klv::rt::Long id : {1, 2, 3}) {
    APINV.clear();
    API.InvoiceID = id;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    API.JobID = id == 1 ? "" : "Z900";
    ASSERT_EQ(APINV.put(), 0);
  }
  APL.SeparateByJob = 1;
  ASSERT_EQ(APLIMITS.put(), 0);
  GLO::PrintPreview = 1;
  klv::ui::ScriptDriver s;
  s.expect_window("Aged Open Payables Report").press(klv::report::preview_equates::EXIT);
  klvap::PrintAPAged();
  s.verify_done();
  const auto r = rows();
  const auto nonJob = std::find(r.begin(), r.end(), "Non-Job Entries");
  const auto z900 = std::find(r.begin(), r.end(), "Job: Z900   Not Found");
  ASSERT_NE(nonJob, r.end());
  ASSERT_NE(z900, r.end());
  EXPECT_LT(nonJob, z900);
  // Under Z900 Able has two invoices.
  const auto count = std::find(z900, r.end(), "\t\tNumber of Invoices:\t2\tNumber of Jobs:\t1");
  EXPECT_NE(count, r.end());
  const auto jobTotals = std::find_if(z900, r.end(), [](const std::string& x) { return x.rfind("Job Totals:", 0) == 0; });
  ASSERT_NE(jobTotals, r.end());
  ASSERT_GE(r.end() - jobTotals, 5);
  EXPECT_EQ(jobTotals[2], "");
  EXPECT_EQ(jobTotals[3], "");
  EXPECT_EQ(jobTotals[4], "");
}

}  // namespace

}  // namespace aging_print_ap_aged_test

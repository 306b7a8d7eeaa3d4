// The detailed aging printout over a small company: the invoice statuses as a table, the
// ages, job and cost code lines, distribution and back-charge lines, payments with their
// co-payee and bank clearing, the vendor and report analysis with the counts, its export
// rows cell for cell, and page 1 as a picture (KLV_SCREENSHOTS) to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/printouts/PrintAPAgingDetail.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLREC.hpp"
#include "klvdata/files/GLRECTRN.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/print.hpp"
#include "platform/report/render.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"
#include "support/pdf_words.hpp"
#include "../printer_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_print_ap_aging_detail_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using klv::rt::Dec;
using klvap::aging::Amount;
using klvap::aging::DetailStatusOf;
using klvap::aging::PQRecord;

const klv::rt::Long T = klv::rt::date(6, 15, 2025);
Dec D(const char* s) { return *Dec::parse(s); }

// The status lines as a table: void references, selected or partly selected, paid with
// only its retention left or prepaid, open, paid, anything else.
TEST(DetailStatusTest, StatusAndSecondLine) {
  struct Case {
    const char* name;
    const char* flag;
    klv::rt::ULong voided;
    const char *pending, *retentionToPost, *payments, *retention, *billed;
    klv::rt::Byte prepaid;
    const char *status, *second;
  } cases[] = {
      {"voids an earlier invoice", "O", 3, "0", "0", "0", "0", "0", 0, "Voids Ref #3", ""},
      {"voided by a later one", "O", 9, "0", "0", "0", "0", "0", 0, "Voided by Ref #9", "wrong vendor"},
      {"pending the remainder", "O", 0, "900.00", "0", "0", "100.00", "0", 0, "SELECTED", ""},
      {"pending less the discount", "U", 0, "890.00", "0", "0", "100.00", "0", 0, "SELECTED", ""},
      {"pending part", "O", 0, "100.00", "0", "0", "100.00", "0", 0, "PARTIAL PAY", ""},
      {"retention to post, nothing else due", "O", 0, "0", "50.00", "900.00", "100.00", "0", 0, "SELECTED", ""},
      {"only retention left", "O", 0, "0", "0", "900.00", "100.00", "0", 0, "Paid 4001", "on 06/10/25"},
      {"retention billed", "O", 0, "0", "0", "900.00", "100.00", "100.00", 0, "OPEN", ""},
      {"prepaid", "U", 0, "0", "0", "0", "0", "0", 1, "Paid 4001", "on 06/10/25"},
      {"open", "O", 0, "0", "0", "0", "0", "0", 0, "OPEN", ""},
      {"paid", "P", 0, "0", "0", "1000.00", "0", "0", 0, "Paid 4001", "on 06/10/25"},
      {"another flag", "X", 0, "0", "0", "0", "0", "0", 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PQRecord r;
    r.PQINVOICEID = 5;
    r.PQPAYSTATUSFLAG = c.flag;
    r.PQVOIDED = c.voided;
    r.PQVOIDREASON = "wrong vendor";
    r.PQAPPROVEDAMOUNT = D("1000.00");
    r.PQPENDINGPAYMENTS = D(c.pending);
    r.PQRETENTIONTOBEPOSTED = D(c.retentionToPost);
    r.PQPAYMENTS = D(c.payments);
    r.PQRETENTION = D(c.retention);
    r.PQRETENTIONBILLINGSAPPLIED = D(c.billed);
    r.PQDISCOUNTTAKEN = D("10.00");
    r.PQPREPAID = c.prepaid;
    r.PQCHECKNO = "4001";
    r.PQPAIDDATE = T - 5;
    const auto s = DetailStatusOf(r, r.PQPENDINGPAYMENTS);
    EXPECT_EQ(s.STATFLAG, c.status);
    EXPECT_EQ(s.CHECKNUMBER, c.second);
  }
}

class PrintAPAgingDetailTest : public klv_test::CompanyTest {
 protected:
  PrintAPAgingDetailTest() : klv_test::CompanyTest("klvagingde") {}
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
    JOBIDLEN = 4;
    COSTCODELEN = 6;
    USERFILE.clear();
    USR.UserID = "TST";
    USR.AccessFlags = "11111111111111111111";
    ASSERT_EQ(USERFILE.add(), 0);
    vendor(10, "Able Concrete Supply");
    vendor(20, "Baker Steel");
    JCHEADER.clear();
    JCH.JobID = "A100";
    JCH.JobName = "Main Street Office";
    ASSERT_EQ(JCHEADER.add(), 0);
    JCCOST.clear();
    JCC.JobID = "A100";
    JCC.EntryMask = "01-100S";  // the cost code with its type, as the cost lines hold it
    JCC.CostType = "S";
    JCC.Description = "Foundations";
    ASSERT_EQ(JCCOST.add(), 0);

    // Able: a subcontract invoice selected for its remainder with two lines; a trade
    // invoice partly selected, paid by a check naming a co-payee and cleared in the bank.
    invoice(1, 10, "S", "1000.00", "A100");
    API.CostCode = "01-100S";
    API.Retention = std::string_view("100.00");
    API.PendingPayments = std::string_view("900.00");
    API.Discount = std::string_view("20.00");
    API.DiscountExpires = T - 5;
    API.DisputedReason = "price in dispute";
    ASSERT_EQ(APINV.put(), 0);
    line(11, 1, "Job", "A100", "01-100S", "A100 01-100S", "Footings", "2.5", "600.00", "0.00", "600.00");
    line(12, 1, "G/L Account", "", "", "5000", "", "0", "380.00", "20.00", "400.00");
    invoice(2, 10, "T", "500.00", "A100");
    API.Payments = std::string_view("200.00");
    API.PendingPayments = std::string_view("100.00");
    API.PayStatusFlag = "U";
    ASSERT_EQ(APINV.put(), 0);
    GLTRANS.clear();
    GLT.RecordID = 77;
    GLT.ClearedFlag = "C";
    ASSERT_EQ(GLTRANS.add(), 0);
    GLREC.clear();
    GLR.RecordID = 5;
    GLR.ReconcileDate = T - 2;
    ASSERT_EQ(GLREC.add(), 0);
    GLRECTRN.clear();
    GLRT.GLTransID = 77;
    GLRT.ReconcileID = 5;
    ASSERT_EQ(GLRECTRN.add(), 0);
    APINVPMT.clear();
    APIP.RecordID = 1;
    APIP.InvoiceID = 2;
    APIP.AmountPaid = std::string_view("200.00");
    APIP.CheckNo = "3001";
    APIP.PaidDate = T - 10;
    APIP.FPPosted = 3;
    APIP.Posted = 1;
    APIP.CoPayee = 20;
    APIP.GLTID = 77;
    ASSERT_EQ(APINVPMT.add(), 0);
    // Baker: an invoice voided by a later one (its payment not listed) and one with a
    // back charge.
    invoice(3, 20, "S", "300.00", "");
    API.Voided = 9;
    API.VoidReason = "entered twice";
    API.Payments = std::string_view("300.00");
    ASSERT_EQ(APINV.put(), 0);
    APINVPMT.clear();
    APIP.RecordID = 2;
    APIP.InvoiceID = 3;
    APIP.AmountPaid = std::string_view("300.00");
    APIP.CheckNo = "3002";
    APIP.PaidDate = T - 20;
    APIP.FPPosted = 3;
    APIP.Posted = 1;
    ASSERT_EQ(APINVPMT.add(), 0);
    invoice(4, 20, "S", "250.00", "");
    API.BackCharged = std::string_view("50.00");
    API.BackChargeAccount = "A10001-100S";
    ASSERT_EQ(APINV.put(), 0);

    APLIMITS.clear();
    APL.Report = "Posted Invoice Analysis";
    APL.ReportFormat = "De";
    APL.PayStatusOpen = APL.PayStatusReady = APL.PayStatusPaid = 1;
    APL.InvoicePrintOrder = "P";
    ASSERT_EQ(APLIMITS.add(), 0);
    REPORTFILTER = std::to_string(APL.LimitID);
  }
  void TearDown() override {
    printed.restore();
    klv::rt::release_clock();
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
  static void invoice(klv::rt::Long id, klv::rt::Long vendorId, const char* type, const char* amount, const char* job) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendorId;
    API.InvoiceNo = "N-" + std::to_string(id);
    API.Type = type;
    API.JobID = job;
    API.PayStatusFlag = "O";
    API.ApprovedAmount = std::string_view(amount);
    API.InvoiceDate = T - 40;
    API.DueDate = T - 5;
    API.FPPosted = 3;
    API.FPPostedLabel = "03-25";
    ASSERT_EQ(APINV.add(), 0);
  }
  static void line(klv::rt::Long id, klv::rt::Long invoice, const char* type, const char* job, const char* code,
                   const char* display, const char* description, const char* quantity, const char* amount,
                   const char* tax, const char* total) {
    APDETAIL.clear();
    APD.DetailID = id;
    APD.InvoiceID = invoice;
    APD.DetailType = type;
    APD.JobID = job;
    APD.CostCode = code;
    APD.AccountDisplay = display;
    APD.Description = description;
    APD.Quantity = std::string_view(quantity);
    APD.Amount = std::string_view(amount);
    APD.TaxAmount = std::string_view(tax);
    APD.TotalAmount = std::string_view(total);
    ASSERT_EQ(APDETAIL.add(), 0);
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

TEST_F(PrintAPAgingDetailTest, InvoicesPaymentsAnalysisAndExportRows) {
  // Previewed: the export rows, and page 1 as a picture beside the test.
  GLO::PrintPreview = 1;
  klv::ui::ScriptDriver s;
  s.expect_window("Payables Detailed Aging Report")
      .then([&](klv::ui::Window&) {
        std::vector<klv::report::Page> pages;
        for (const auto& d : fs::directory_iterator(root / "tmp"))
          if (d.path().filename().string().rfind("klvrun-", 0) == 0)
            for (const auto& f : fs::directory_iterator(d.path())) pages.push_back(klv::report::read_page_file(f.path().string()));
        std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
        ASSERT_FALSE(pages.empty());
        if (const char* dir = std::getenv("KLV_SCREENSHOTS"))
          klv::report::write_png(pages[0], static_cast<klv::rt::Long>(pages.size()),
                                 (fs::path(dir) / "aging_detail_page.png").string(), 100);
      })
      .press(klv::report::preview_equates::EXIT);
  klvap::PrintAPAgingDetail();
  s.verify_done();
  const auto r = rows();
  ASSERT_GE(r.size(), 10u);
  EXPECT_EQ(r[0], "Test Builders");
  EXPECT_EQ(r[1], "Payables Detailed Aging Report");
  EXPECT_EQ(r[4], "Invoice #\tStatus\tDates\tAdjustments\t\t\tDetail Information");
  // The vendor by its name alone.
  EXPECT_EQ(r[5], "Able Concrete Supply\t\tVendor # 10\t\t303-555-0100");
  EXPECT_EQ(r[6], std::string(80, '-'));
  const std::string inv = "05/06/25", due = "06/10/25";
  // Invoice 1: selected for its remainder; the due date five days past; its discount
  // expired; the job and cost code lines; its dispute row.
  EXPECT_EQ(r[7], "N-1\tSubcontractor\tPeriod: 03-25\tAmount:\t1,000.00\tPO Number:\tInvoice Due:\t\tDiscount Expires:");
  EXPECT_EQ(r[8], "\tSELECTED\tDated: " + inv + "\tDiscount:\t20.00\t\t" + due + "\t-5 days\t" + due + "\t-5 DAYS");
  EXPECT_EQ(r[9], "\t\t\tRetainage:\t100.00\tJob ID: A100 - Main Street Office");
  EXPECT_EQ(r[10], "\tReference # 1\t\tNot App:\t0.00\tCost Code: 01-100S - Foundations");
  EXPECT_EQ(r[11], "\t\tprice in dispute");
  EXPECT_EQ(r[12], "\t\t\t\tInvoice Detail:\t\tQuantity\tGross\tTax\tNet");
  EXPECT_EQ(r[13], "\t\t\t\t\tA100 01-100S Foundations - Footings\t2.50\t600.00\t0.00\t600.00");
  EXPECT_EQ(r[14], "\t\t\t\t\t5000\t0.00\t380.00\t20.00\t400.00");
  EXPECT_EQ(r[15], "\t\t\t\t\t\t\tTotal Amount Remaining:\t\t1,000.00");
  EXPECT_TRUE(has(r, "\t\t\t\t\t\t\tAmount Selected for Payment:\t\t900.00"));
  // Invoice 2: the trade invoice's default job; its check with the co-payee by its own
  // name and the reconciliation's date.
  EXPECT_TRUE(has(r, "\tPARTIAL PAY\tDated: " + inv + "\tDiscount:\t0.00\t\t" + due + "\t-5 days\t\t"));
  EXPECT_TRUE(has(r, "\t\t\tRetainage:\t0.00\tDefault Job: A100 - Main Street Office"));
  EXPECT_TRUE(has(r, "\t\t\t\t\tPayment Information:\t\tRetention\tDiscount\tAmount"));
  EXPECT_TRUE(has(r, "\t\t\t\t\tCK# 3001 06/05/25\t\t0.00\t0.00\t200.00"));
  EXPECT_TRUE(has(r, "\t\t\t\t\tCo-Payee: (20) Baker Steel    Cleared: 06/13/25"));
  // The vendor's analysis: gross, the open amounts in their columns, counts.
  EXPECT_TRUE(has(r, "\tVendor Totals:\t\tCurrent\t1 to 30 days\tto 60 days\tto 90 days\tover 90\tDiscount:\t0.00"));
  EXPECT_TRUE(has(r, "\t\t" + std::string(45, '-') + " AGING ANALYSIS " + std::string(45, '-') +
                         "\t\t\t\t\t\tGross Due:\t1,500.00"));
  EXPECT_TRUE(has(r, "\t\t\t\t\t\t\t\tNumber of Invoices:\t2"));
  EXPECT_TRUE(has(r, "\t\t\t\t\t\t\t\tNumber of Jobs:\t1"));
  EXPECT_TRUE(has(r, "\t\t\t\t\t\t\tAmount Selected for Payment:\t\t1,000.00"));
  // Baker: the voided invoice's status and reason, without its payment.
  EXPECT_TRUE(has(r, "\tVoided by Ref #9\tDated: " + inv + "\tDiscount:\t0.00\t\t" + due + "\t-5 days\t\t"));
  EXPECT_TRUE(has(r, "\tentered twice\t\tRetainage:\t0.00\t"));
  EXPECT_FALSE(has(r, "\t\t\t\t\tCK# 3002 05/26/25\t\t0.00\t0.00\t300.00"));
  // The back charge in two columns, its gross negative.
  EXPECT_TRUE(has(r, "\t\tBackcharge\t\t\tA100      01-100S\t0.00\t-50.00\t0.00\t0.00"));
  // The report's analysis and counts.
  EXPECT_TRUE(has(r, "\tGrand Totals this Report:\t\tCurrent\t1 to 30 days\tto 60 days\tto 90 days\tover 90\tDiscount:\t0.00"));
  EXPECT_TRUE(has(r, "\t\t\t\t\t\t\t\tNumber of Invoices:\t4"));
  EXPECT_TRUE(has(r, "\t\t\t\t\t\t\tTotal Selected for Payment:\t\t1,000.00"));
  EXPECT_EQ(std::count(r.begin(), r.end(), std::string(200, '-')), 4);
  EXPECT_EQ(r[r.size() - 2], "Report Parameters:");

  // Printed: the page's texts.
  GLO::PrintPreview = 0;
  const auto jobs = printed.printer->jobs().size();
  klv::ui::ScriptDriver p;
  klvap::PrintAPAgingDetail();
  p.verify_done();
  ASSERT_EQ(printed.printer->jobs().size(), jobs + 1);
  const std::string text = klv_test::squeeze_blanks(klv_test::pdf_layout_text(printed.printer->jobs().back().path));
  for (const char* want : {"Payables Detailed Aging Report", "AGING ANALYSIS", "Totals for Able Concrete:",
                           "Totals for All Vendors (2):", "SELECTED", "Backcharge", "Cleared: 06/13/25"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(RXQUEUE.records(), 0) << "printed without a preview nothing can be exported";
}

// Whether the words of `text` were printed whole and in order: each one as a word of the
// page, a few words of a neighbouring column (a figure on the same line) allowed between.
bool printed_whole(const std::vector<std::string>& page, const std::string& text) {
  std::vector<std::string> want;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) want.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  for (std::size_t start = 0; start < page.size(); ++start) {
    if (page[start] != want.front()) continue;
    std::size_t i = start, matched = 1;
    for (; matched < want.size(); ++matched) {
      std::size_t next = i + 1;
      while (next < page.size() && next <= i + 3 && page[next] != want[matched]) ++next;
      if (next >= page.size() || page[next] != want[matched]) break;
      i = next;
    }
    if (matched == want.size()) return true;
  }
  return false;
}

// The vendor's phone (all 20 characters), a line whose account, cost code and description
// run past 100 characters, and a G/L line print whole in every user font, as their rows
// hold them: read back from the printed PDF.
TEST_F(PrintAPAgingDetailTest, ThePhoneAndTheLinesPrintWholeInEveryUserFont) {
  APVENDOR.clear();
  APV.VendorID = 10;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Phone = "+82 51 555 0194 x123";
  ASSERT_EQ(APVENDOR.put(), 0);
  const std::string phone = klv::rt::clip(APV.Phone.str());
  ASSERT_EQ(phone.size(), 20u);
  const auto set_line = [](klv::rt::Long id, const char* display, const char* description) {
    APDETAIL.clear();
    APD.DetailID = id;
    ASSERT_EQ(APDETAIL.get(APDETAIL.KeyDetailID), 0);
    APD.AccountDisplay = display;
    APD.Description = description;
    ASSERT_EQ(APDETAIL.put(), 0);
  };
  set_line(11, "A100 01-100S",
           "Progress billing for the footings and walls of the east wing per the schedule of values line 14");
  set_line(12, "(A 6500) Office Supplies", "Supplies");
  APDETAIL.clear();
  APD.DetailID = 11;
  ASSERT_EQ(APDETAIL.get(APDETAIL.KeyDetailID), 0);
  const std::string job_text = "A100 01-100S Foundations - " + klv::rt::clip(APD.Description.str());
  ASSERT_GT(job_text.size(), 100u);
  const std::string gl_text = "(A 6500) Office Supplies - Supplies";

  const struct {
    const char* face;
    int size;
  } fonts[] = {{"", 0}, {"Liberation Sans", 9}, {"Courier New", 10}, {"Times New Roman", 10}, {"Verdana", 10}};
  for (const auto& f : fonts) {
    SCOPED_TRACE(std::string(f.face) + " " + std::to_string(f.size));
    USERFILE.clear();
    USR.UserID = "TST";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.ReportFontName = f.face;
    USR.ReportFontSize = f.size;
    ASSERT_EQ(USERFILE.put(), 0);
    const auto jobs = printed.printer->jobs().size();
    klv::ui::ScriptDriver p;
    klvap::PrintAPAgingDetail();
    p.verify_done();
    ASSERT_EQ(printed.printer->jobs().size(), jobs + 1);
    std::vector<std::string> words;
    std::string text;
    for (const auto& [word, height] : klv_test::pdf_word_heights(printed.printer->jobs().back().path)) {
      words.push_back(word);
      text += " " + word;
    }
    for (const std::string& want : {phone, job_text, gl_text})
      EXPECT_TRUE(printed_whole(words, want)) << want << "\n" << text;
  }
}

}  // namespace

}  // namespace aging_print_ap_aging_detail_test

// The pre-post proof listing of tagged batches, both layouts: what each kind of invoice
// prints and exports, selection and order, totals and hash totals, and the warnings.
// Today is 20 April 2025 throughout.
#include "proof_fixture.hpp"

#include <algorithm>

#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/PREMP.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "whole_texts.hpp"

namespace proof_test {
namespace {

TEST(HashNumber, ReadsTheDigitsOfACode) {
  EXPECT_EQ(klvap::reports::HashNumber("000100"), 100u);
  EXPECT_EQ(klvap::reports::HashNumber("10-200"), 10200u);
  EXPECT_EQ(klvap::reports::HashNumber("ABC"), 0u);
  EXPECT_EQ(klvap::reports::HashNumber(""), 0u);
}

// Each case adds its invoices to batch 1 (tagged) and sets the format; the listing must
// show every text of `shown` and none of `absent`, and hold each export row of `rows`.
struct Case {
  const char* name;
  std::function<void()> setup;
  std::vector<std::string> shown, absent, rows;
  bool legacy = false;
};

class ProofCases : public ProofTest {};

// Keeps the message boxes shown.
struct NoticeDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

TEST_F(ProofCases, WhatEachInvoicePrints) {
  const Case cases[] = {
      {"two-line trade invoice",
       [] {
         add_invoice(11, 1, 100, "300.00");
         add_gl_line(1, 11, "5100", "100.00", "Rebar");
         add_gl_line(2, 11, "5200", "200.00");
         format();
       },
       {"(100) Able Concrete 303-555-0100", "1 Main St; Denver, CO 80202", "Inv. Number: INV-11", "AP Account: 2000",
        "5100 Materials - Rebar", "5200 Materials", "Total Amount of this Invoice: 300.00", "Job/Account",
        "Due Date: 04/10/25 -10 DAYS", "Batch Info: Reference #11 in Batch (1) March trade"},
       {"Discount Date:"},
       {"(100) Able Concrete    303-555-0100", "1 Main St; Denver, CO  80202",
        "\t\tInv. Number:\tINV-11\t\t\tInvoice Date:\t03/10/25\t\tAmount:\t300.00",
        "\t\tPO Number:\t\t\t\tDue Date:\t04/10/25\t-10 DAYS\tDiscount:\t0.00",
        "\t\tAP Account:\t2000\t\t\t\t\t\tTax:\t0.00", "\t\tPay Status:\tOpen\t\t\t\t\t\tShipping:\t0.00",
        "\t\tBatch Info:\tReference #11 in Batch (1) March trade", "",
        "\t\tJob/Account\t\t\t\tQuantity\tGross\tTax\tShipping\tNet",
        "\t\t5100 Materials - Rebar\t\t\t\t0.00\t100.00\t0.00\t0.00\t100.00",
        "\t\t\t\t\t\t\t\tTotal Amount of this Invoice:\t\t300.00",
        "\t\t\t\t\t\t\t\t\tTotal Amount:\t300.00", "\t\t\t\t\t\t\tVendor Totals:\t\tRetainage:\t0.00",
        "\t\t\t\t\t\t\t\t\tNet Due:\t300.00", std::string(200, '-'), "\t\t\t\t\tGrand Totals This Report",
        "\t\t\tGross Due:\tDiscount:\tRetainage:\tBackcharge:\tTotal Paid:\tNet Due:",
        "\t\t\t300.00\t0.00\t0.00\t0.00\t0.00\t300.00"}},
      {"subcontract with a backcharge",
       [] {
         invoice(12, 1, 200, "900.00", "S");
         APIB.JobID = "000100";
         APIB.CostCode = "0100000S";
         APIB.BackCharged = "100.00";
         APIB.BackChargeAccountType = "Job";
         APIB.BackChargeAccount = "0002500200000S";
         add();
         add_job_line(1, 12, "000100", "0100000S", "1000.00");  // not printed in this layout
         format();
       },
       {"SP Account: 2100", "Backcharge", "(200) Baker Steel"},
       {"Framing"},
       {"\t\tJob   000100   (not found) 0100000S   (not found)\t\t\t\t0.00\t1,000.00\t0.00\t0.00\t900.00",
        "\t\t000250 0200000S\t\t\t\t0.00\t-100.00\t0.00\t0.00\t0.00",
        "\t\t\t\t\t\t\t\t\tTotal Amount:\t900.00", "\t\t\t1,000.00\t0.00\t0.00\t100.00\t0.00\t900.00"}},
      {"retention payment: a line without retention left is skipped",
       [] {
         APINV.clear();
         API.InvoiceID = 500;
         API.VendorID = 100;
         API.InvoiceNo = "OLD-1";
         API.RetentionToBePosted = "50.00";
         ASSERT_EQ(APINV.add(), 0);
         API.InvoiceID = 501;
         API.InvoiceNo = "OLD-2";
         API.RetentionToBePosted = "0";
         ASSERT_EQ(APINV.add(), 0);
         invoice(13, 1, 100, "50.00", "R");
         APIB.JobID = "000100";
         APIB.CostCode = "0100000";
         add();
         for (klv::rt::ULong d : {1u, 2u}) {
           APDETB.clear();
           APDB.DetailID = d;
           APDB.InvoiceID = 13;
           APDB.DetailType = "Job";
           APDB.RecInvID = 499 + d;
           APDB.AmtRec = "50.00";
           ASSERT_EQ(APDETB.add(), 0);
         }
         format();
       },
       {"Ret for Inv #: OLD-1 Rec #500", "Job/Cost Code", "Retention Reconciled", "AP Account: 2000"},
       {"OLD-2"},
       {"\t\t000100  0100000\t\t\t\tRet for Inv #: OLD-1   Rec #500\t\t\t\t50.00"}},
      {"prepaid by credit card with retention",
       [] {
         invoice(14, 1, 100, "100.00");
         APIB.Prepaid = 2;
         APIB.CheckingAccount = "1010";
         APIB.PaidDate = date(4, 1, 2025);
         APIB.Retention = "10.00";
         APIB.Payments = "88.00";
         APIB.DiscountToBePosted = "2.00";
         APIB.Discount = "5.00";
         APIB.DiscountExpires = date(3, 20, 2025);
         add();
         format();
       },
       {"Paid Date: 04/01/25", "Paid Credit Card (Account 1010)", "Open", "Discount Date: 03/20/25 -31 DAYS X"},
       {},
       // total 100 - paid 88 - retention 10 - discount counted 2 (the one taken) = 0
       {"\t\t\t\t\t\t\t\t\tTotal Paid:\t88.00", "\t\t\t\t\t\t\t\t\tDiscount:\t2.00", "\t\t\t\t\t\t\t\t\tNet Due:\t0.00"}},
      {"remit-to and a hold without a reason",
       [] {
         ARSHIPTO.clear();
         ARS.RecordID = 7;
         ARS.Name = "Able Lockbox";
         ARS.Address1 = "PO Box 9";
         ARS.State = "CO";
         ARS.Zip = "80201";
         ASSERT_EQ(ARSHIPTO.add(), 0);
         invoice(15, 1, 100, "10.00");
         APIB.RemitToID = 7;
         APIB.HoldPayment = 1;
         add();
         format();
       },
       {"Remit to: Able Lockbox; PO Box 9; CO 80201", "Hold Payment: No reason provided"},
       {},
       {"\t\tRemit to:Able Lockbox; PO Box 9; CO  80201", "\t\tHold Payment:No reason provided"}},
      {"older layout: check payment, hold with reason, type",
       [] {
         invoice(16, 1, 100, "100.00");
         APIB.Prepaid = 2;
         APIB.CheckNo = "4411";
         APIB.PaidDate = date(4, 1, 2025);
         APIB.HoldPayment = 1;
         APIB.HoldReason = "Waiting on the lien release ok";
         APIB.DiscountExpires = date(3, 1, 2025);
         add();
         add_gl_line(1, 16, "5100", "100.00");
         format().SeparateByJob = 1;
       },
       {"Paid CK# 4411. Hold Payment: Waiting on", "on 04/01/25", "Trade", "Batch (1) March trade",
        "Expires: -50 DAYS", "Grand Totals this Report"},
       {"Paid Credit Card", "Inv. Number:", "Waiting on th"},
       {"INV-16\tTrade\tDated: 03/10/25\tAmount:\t100.00\tCost Information\tInvoice\t04/10/25\tDiscount\t03/01/25",
        "Batch # 1                   \tProof Reference # 16\t\tNot App:\t0.00",
        "\t\t\t\t\t5100 Materials\t\t100.00\t0.00\t100.00"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    APINVB.clear();
    klv::db::File* files[] = {&APINVB, &APDETB, &APINV, &ARSHIPTO, &APLIMITS};
    for (auto* f : files) {
      while (f->set() == 0 && f->next() == 0) ASSERT_EQ(f->remove(), 0);
    }
    c.setup();
    const auto p = print(c.legacy);
    ASSERT_FALSE(p.text.empty());
    for (const auto& s : c.shown) EXPECT_TRUE(p.has(s)) << "missing: " << s << "\n" << p.text;
    for (const auto& s : c.absent) EXPECT_FALSE(p.has(s)) << "shown: " << s;
    for (const auto& r : c.rows) {
      bool found = p.row(r);
      EXPECT_TRUE(found) << "no export row: [" << r << "]";
      if (!found)
        for (const auto& x : p.rows) ADD_FAILURE() << "  row: [" << x << "]";
    }
  }
}

TEST_F(ProofCases, EntryOrderGoesBatchByBatchAndVendorOrderByName) {
  add_batch(2, "April");
  add_invoice(21, 2, 100, "1.00");
  add_invoice(22, 1, 200, "2.00");
  add_invoice(23, 1, 100, "3.00");
  add_invoice(24, 2, 200, "4.00");
  format();
  auto p = print();
  const auto a = p.text.find("INV-22"), b = p.text.find("INV-23"), c = p.text.find("INV-21"), d = p.text.find("INV-24");
  EXPECT_TRUE(a < b && b < c && c < d) << p.text;

  APL.PrintOrder = "V";
  p = print();
  const auto able = p.text.find("Able Concrete"), baker = p.text.find("Baker Steel");
  EXPECT_LT(able, baker);
  EXPECT_LT(p.text.find("INV-21"), baker);
  EXPECT_LT(p.text.find("INV-23"), baker);
  EXPECT_EQ(p.count("Vendor Totals:"), 2);
}

TEST_F(ProofCases, SelectionByFormat) {
  add_invoice(31, 1, 100, "1.00");  // no job
  invoice(32, 1, 100, "2.00");
  APIB.JobID = "000150";
  add();
  invoice(33, 1, 200, "3.00", "S");
  APIB.JobID = "000300";
  add();
  format().NonJob = 0;
  auto p = print();
  EXPECT_FALSE(p.has("INV-31"));
  EXPECT_TRUE(p.has("INV-32"));

  APL.NonJob = 1;
  APL.SelectedJobs = 1;
  APL.JobFrom = "000100";
  APL.JobTo = "000200";
  p = print();
  EXPECT_TRUE(p.has("INV-31"));  // without a job, kept by the non-job box
  EXPECT_TRUE(p.has("INV-32"));
  EXPECT_FALSE(p.has("INV-33"));

  APL.SelectedJobs = 0;
  APL.InvoiceType = "S";
  p = print();
  EXPECT_FALSE(p.has("INV-31"));
  EXPECT_TRUE(p.has("INV-33"));

  APL.InvoiceType = "B";
  APL.SelectedRef = 1;
  APL.RefFrom = 32;
  APL.RefTo = 32;
  p = print();
  EXPECT_TRUE(p.has("INV-32"));
  EXPECT_FALSE(p.has("INV-31"));
  EXPECT_FALSE(p.has("INV-33"));

  // Nothing passes: nothing prints.
  APL.RefFrom = 900;
  APL.RefTo = 900;
  p = print(false, true);
  EXPECT_TRUE(p.text.empty());
}

TEST_F(ProofCases, ManagedJobsOnly) {
  PREMP.clear();
  PRE.EmployeeID = 5;
  PRE.ManagerFlag1 = 1;
  ASSERT_EQ(PREMP.add(), 0);
  USERFILE.clear();
  USR.UserID = "TST";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.EmployeeID = 5;
  USR.AccessFlags = "11111111111011111111";
  ASSERT_EQ(USERFILE.put(), 0);
  JCMANAGER.clear();
  JCM.JobID = "000150";
  JCM.EmployeeID = 5;
  ASSERT_EQ(JCMANAGER.add(), 0);
  add_invoice(41, 1, 100, "1.00");
  invoice(42, 1, 100, "2.00");
  APIB.JobID = "000150";
  add();
  invoice(43, 1, 100, "3.00");
  APIB.JobID = "000300";
  add();
  format();
  const auto p = print();
  EXPECT_TRUE(p.has("INV-42"));
  EXPECT_FALSE(p.has("INV-41"));
  EXPECT_FALSE(p.has("INV-43"));
}

TEST_F(ProofCases, HashTotalsAndGrossHash) {
  invoice(51, 1, 100, "100.00");
  APIB.NotApproved = "25.00";
  add();
  add_job_line(1, 51, "000100", "10", "100.00");
  add_invoice(52, 1, 100, "200.00");
  add_job_line(2, 52, "000250", "20", "200.00");
  format();
  const auto p = print();
  EXPECT_TRUE(p.has("Account Numbers: 30")) << p.text;
  EXPECT_TRUE(p.has("Job Numbers: 350"));
  EXPECT_TRUE(p.has("Gross: 325.00 (Total Cost + Bkchg + Not Aprv)"));
  EXPECT_TRUE(p.has("Net: 300.00 (Total Cost - Retention)"));
}

TEST_F(ProofCases, GenericAndCanada) {
  add_invoice(61, 1, 100, "100.00");
  add_gl_line(1, 61, "5100", "100.00");
  format();
  GENERIC = 1;
  auto p = print();
  GENERIC = 0;
  EXPECT_TRUE(p.has("Total Cost + Not Approved"));
  EXPECT_FALSE(p.has("Job Numbers:"));
  EXPECT_FALSE(p.has("Backcharge:"));
  EXPECT_FALSE(p.has("Default Job:"));
  EXPECT_TRUE(p.has("Account"));

  COUNTRY = "Canada";
  p = print();
  COUNTRY = "USA";
  EXPECT_TRUE(p.has("GST PST"));
}

TEST_F(ProofCases, Warnings) {
  add_batch(2, "Other");
  ToggleTag(TAGQUE, 2);  // batch 2 is not tagged: its invoices are still compared
  invoice(71, 1, 100, "1500.00", "S");
  APIB.InvoiceNo = "1001";
  APIB.JobID = "000100";
  APIB.CostCode = "0100000S";
  add();
  invoice(72, 2, 100, "99.00");
  APIB.InvoiceNo = "1001";
  add();
  invoice(73, 1, 100, "200.00", "S");
  APIB.InvoiceNo = "1002";
  APIB.JobID = "000100";
  APIB.CostCode = "0100000S";
  add();
  add_cost_code("000100", "0100000S", "10000.00", "9000.00");
  APINV.clear();
  API.InvoiceID = 900;
  API.VendorID = 100;
  API.InvoiceNo = "1001";
  API.FPPosted = 7;
  API.ApprovedAmount = "200.00";
  ASSERT_EQ(APINV.add(), 0);
  format().Overpayments = 1;
  APL.DuplicateNumber = 1;
  APL.DuplicateAmount = 1;
  const auto p = print();
  EXPECT_TRUE(p.has("Subcontract overpaid by $500.00")) << p.text;
  EXPECT_TRUE(p.has("Subcontract overpaid by $700.00"));
  EXPECT_TRUE(p.row("Duplicate invoice number in Batch# 2 at Reference# 72"));
  EXPECT_TRUE(p.row("Duplicate invoice number at Reference# 900, FP 7"));
  EXPECT_TRUE(p.row("Duplicate invoice amount at Reference# 900, FP 7, in the Amount of $200.00"));
  EXPECT_FALSE(p.has("Reference# 71,"));  // never itself

  // Only amounts: no number warning.
  APL.DuplicateNumber = 0;
  const auto q = print();
  EXPECT_FALSE(q.has("Duplicate invoice number"));
  EXPECT_TRUE(q.has("Duplicate invoice amount"));
}

TEST_F(ProofCases, InTheUsersWiderFontCaptionsDatesAndAmountsStandApart) {
  // The demo's users print in Liberation Sans 9, wider than the layout's Arial Narrow 8.
  USERFILE.clear();
  USR.UserID = "TST";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.ReportFontName = "Liberation Sans";
  USR.ReportFontSize = 9;
  ASSERT_EQ(USERFILE.put(), 0);
  invoice(14, 1, 100, "12345.67");
  APIB.Discount = "246.91";
  APIB.DiscountExpires = date(12, 23, 2026);
  add();
  add_gl_line(1, 14, "5100", "12345.67");
  format();
  const auto p = print();
  for (const char* whole : {"Invoice Date: 03/10/25", "Due Date: 04/10/25", "Discount Date: 12/23/26",
                            "Amount: 12,345.67", "Discount: 246.91", "Not Approved: 0.00"})
    EXPECT_TRUE(p.has(whole)) << whole << "\n" << p.text;
}

TEST_F(ProofCases, InTheUsersWiderFontNoCaptionOrBatchInfoIsCut) {
  USERFILE.clear();
  USR.UserID = "TST";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.ReportFontName = "Liberation Sans";
  USR.ReportFontSize = 9;
  ASSERT_EQ(USERFILE.put(), 0);
  add_batch(2, "Walnut Creek site walls");
  add_invoice(21, 2, 100, "12345.67");
  add_gl_line(1, 21, "5100", "12345.67", "Block");
  APDETB.clear();
  APDB.DetailID = 1;
  ASSERT_EQ(APDETB.get(APDETB.KeyDetailID), 0);
  APDB.Quantity = std::string_view("1250.5");
  ASSERT_EQ(APDETB.put(), 0);
  const std::string batchInfo = "Reference #21 in Batch (2) Walnut Creek site walls";  // 50 characters, as many as it holds
  for (const bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "older layout" : "layout");
    format().SeparateByJob = legacy ? 1 : 0;
    save_format();
    REPORTFILTER = std::to_string(APL.LimitID);
    GLO::PrintPreview = 1;
    std::vector<std::string> cut;
    bool looked = false;
    klv::ui::ScriptDriver s;
    s.expect_window("Payables Pre-Post Proof Report").then([&](klv::ui::Window&) {
       std::vector<klv::report::Page> pages;
       for (const auto& d : fs::directory_iterator(root / "tmp"))
         if (d.path().filename().string().rfind("klvrun-", 0) == 0)
           for (const auto& f : fs::directory_iterator(d.path()))
             pages.push_back(klv::report::read_page_file(f.path().string()));
       looked = !pages.empty();
       // "Quantity" keeps the user's font, as the captions beside it do.
       for (const auto& page : pages)
         for (const auto& item : page.items)
           if (const auto* t = std::get_if<klv::report::TextRun>(&item); t && t->text == "Quantity") {
             EXPECT_EQ(t->font.face, "Liberation Sans");
             EXPECT_EQ(t->font.size, 9);
           }
       cut = report_test::cut_texts(pages, {"Quantity", "Gross", "Shipping", "Use Tax ", "Tax", "Net", "Job/Account",
                                            "Inv. Number:", "Batch Info:", batchInfo});
     }).press(klv::report::preview_equates::EXIT);
    legacy ? klvap::PrintAPProofOld() : klvap::PrintAPProof();
    s.verify_done();
    GLO::PrintPreview = 0;
    EXPECT_TRUE(looked);
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
  }
}

TEST_F(ProofCases, MissingFormatPrintsNothing) {
  add_invoice(81, 1, 100, "1.00");
  format();
  save_format();
  REPORTFILTER = std::to_string(APL.LimitID + 50);
  const auto before = printer->jobs().size();
  // The notice counts the unposted invoices when previewing; printing, it is the plain one.
  struct Case {
    int preview;
    const char* title;
    const char* text;
  } cases[] = {{0, "NOTE...", "Nothing to Print."},
               {1, "Nothing to Print...", "Your Limits have excluded the one record!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preview);
    GLO::PrintPreview = c.preview;
    NoticeDriver s;
    s.answer("&Ok", c.text);
    klvap::PrintAPProof();
    s.verify_done();
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].title, c.title);
  }
  EXPECT_EQ(printer->jobs().size(), before);
  EXPECT_EQ(APLIMITS.records(), 1);  // no placeholder format left behind
}

}  // namespace
}  // namespace proof_test

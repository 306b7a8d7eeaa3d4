// What a chosen vendor gives and tells the trade invoice form, and the pay types' fields.
#include <gtest/gtest.h>

#include <string>

#include "invoice_form_fixture.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/ui/window.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_UpdateAPInv_Vendor_test {

namespace {

using namespace invtest;
using klv::ui::Window;

class VendorDefaultsTest : public InvoiceFormTest {};

TEST_F(VendorDefaultsTest, TheVendorsTermsAccountsAndPreferencesReachTheInvoice) {
  add_vendor(20, "Delta Steel", 1, [](APVENDOR_Record& v) {
    v.DueType = "D";
    v.DueDays = 31;
    v.DueCutoff = 10;
    v.DueTerms = "EOM";
    v.DiscountType = "N";
    v.DiscountDays = 10;
    v.DiscountRate = std::string_view("2.00");
    v.APAccount = "";
    v.CustomerAccount = "ACCT-77";
    v.AccountOnCheck = 2;
    v.HoldPayment = 1;
    v.DefaultPayType = 2;
    v.DefaultRemitTo = "5";
  });
  ARSHIPTO.clear();
  ARS.RecordID = 5;
  ARS.VendorID = 20;
  ARS.Name = "Delta Lockbox";
  ASSERT_EQ(ARSHIPTO.add(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:INVOICEDATE", "1/12/25")
      .type("?ENTEREDVENDOR", "20")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.Terms), "EOM");
        EXPECT_EQ(APIB.DueDate, klv::rt::date(3, 28, 2025));  // day 31, past the cut-off
        EXPECT_EQ(APIB.DiscountExpires, klv::rt::date(1, 22, 2025));
        EXPECT_EQ(clip(APIB.APAccount), "2000");  // the company's, the vendor having none
        EXPECT_EQ(clip(APIB.Description), "ACCT-77");
        EXPECT_EQ(APIB.RemitToID, 5u);
        EXPECT_EQ(APIB.Prepaid, 1);  // "Paid by Handwritten Check"
        EXPECT_EQ(clip(APIB.CheckingAccount), "1000");  // the batch's checking account
        EXPECT_EQ(APIB.PaidDate, klv::rt::date(1, 12, 2025));
        EXPECT_TRUE(w.control("?APIB:CHECKNO").visible());
        EXPECT_FALSE(w.control("?APIB:DUEDATE").visible());
        EXPECT_EQ(clip(w.control("?LOC:ACCOUNTDESC").shown()), "Operating Checking");
      })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

TEST_F(VendorDefaultsTest, APreferenceForSubcontractInvoicesRefusedLeavesTheVendorUnchosen) {
  add_vendor(21, "Sub Crew", 1, [](APVENDOR_Record& v) { v.DefaultInvoiceType = 2; });
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "21")
      .answer("&No", "The preferred invoice type for this vendor is a Subcontract Invoice.")
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?ENTEREDVENDOR").screen), "");
        EXPECT_EQ(w.focus()->equate(), "?ENTEREDVENDOR");
        EXPECT_EQ(APIB.DueDate, 0);  // nothing taken over
      })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

TEST_F(VendorDefaultsTest, InactiveVendorsExpiredInsuranceAndFlaggedNotesAreTold) {
  add_vendor(22, "Old Roofing", 0, [](APVENDOR_Record& v) {
    v.WarnInvoice = 1;
    v.WarnAdvance = 1;
    v.WCompExpire = klv::rt::date(1, 10, 2025);  // before today (Feb 1, 2025)
    v.LiabExpire = klv::rt::date(2, 20, 2025);   // within 30 days
    v.ExLiabFile = 1;                            // on file, no date: expired
  });
  EXPIRE.clear();
  EXP.VendorID = 22;
  EXP.ExpireID = 1;
  EXP.Document = "Business License";
  EXP.ExpireDate = klv::rt::date(2, 1, 2025);  // today: neither
  ASSERT_EQ(EXPIRE.add(), 0);
  NOTES.clear();
  NOTE.VendorID = 22;
  NOTE.Heading = "Pay promptly";
  NOTE.Note = std::string(55, 'x') + " and the rest";
  NOTE.RemindFlags = "A";
  ASSERT_EQ(NOTES.add(), 0);
  NOTES.clear();
  NOTE.VendorID = 22;
  NOTE.Heading = "Not for AP";
  NOTE.RemindFlags = "B";
  ASSERT_EQ(NOTES.add(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "22")
      .answer("&OK", "Old Roofing has been marked inactive!")
      .answer("&OK", "This vendor's liability |insurance will expire 02/20/25.")
      .answer("&OK", "Vendor 22  Old Roofing|This vendor's workers comp insurance expired 01/10/25!")
      .answer("&OK", "|This vendor's general liability insurance expired ")
      .answer("&OK", "Pay promptly|" + std::string(55, 'x') + "|and the rest")
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
  EXPECT_EQ(script.boxes.back().title, "Important Vendor Note");
}

TEST_F(VendorDefaultsTest, ACreditCardPaymentTakesACardAccountAndAPostedCheckNumberIsQuestioned) {
  APINVPMB.clear();
  APIPB.CheckNo = "5005";
  APIPB.Posted = 1;
  ASSERT_EQ(APINVPMB.add(), 0);
  batch_in_buffer();
  APB.CreditCardAccount = "";
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "7")
      .choose("?APIB:PREPAID", "Paid by Credit Card")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.CheckNo), "Card");
        EXPECT_EQ(clip(APIB.CheckingAccount), "2100");  // the first card account
        EXPECT_EQ(w.control("?APIB:CHECKNO:PROMPT").text, "Pay Type");
        EXPECT_EQ(w.control("?APIB:CHECKINGACCOUNT:PROMPT").text, "Card Acct");
        EXPECT_FALSE(w.control("?CALLLOOKUP:CHECKNO").visible());
      })
      .choose("?APIB:PREPAID", "Paid by Handcheck / Debit Card")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.CheckNo), "");  // "Card" goes
        EXPECT_EQ(clip(APIB.CheckingAccount), "1000");
        EXPECT_EQ(w.control("?APIB:CHECKNO:PROMPT").text, "Check No.");
      })
      .type("?APIB:CHECKNO", "5005")
      .answer("&No", "Check number 5005 has already been posted.|Are you sure you want to use this check number?")
      .then([](Window&) { EXPECT_EQ(clip(APIB.CheckNo), ""); })
      .choose("?APIB:PREPAID", "Open")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.CheckingAccount), "");
        EXPECT_EQ(APIB.PaidDate, 0);
        EXPECT_TRUE(w.control("?APIB:HOLDPAYMENT").visible());
      })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

}  // namespace

}  // namespace invoices_UpdateAPInv_Vendor_test

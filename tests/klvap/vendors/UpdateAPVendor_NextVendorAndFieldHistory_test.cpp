// The vendor form's set-up and save: the next new vendor starts clean, the invoice tabs'
// captions, the field history of every vendor field on the form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/event.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_NextVendorAndFieldHistory_test {

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

class NextVendorAndFieldHistoryTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    INIPATH = root.string();
  }
};

int run(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPVendor();
  return GLOBALRESPONSE;
}

TEST_F(NextVendorAndFieldHistoryTest, TheNextNewVendorDoesNotInheritTheCheckFaceChoices) {
  ScriptDriver script;
  script.type("?APV:VENDORNAME", "First")
      .choose("?CURRENTTAB", 2)
      .tick("?LOC:AccountOnCheckFace")
      .tick("?LOC:AccountInDescription")
      .press("?OK")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?LOC:AccountOnCheckFace").checked);
        EXPECT_FALSE(w.control("?LOC:AccountInDescription").checked);
      })
      .choose("?CURRENTTAB", 1)
      .type("?APV:VENDORNAME", "Second")
      .press("?OK")
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_vendor(1));
  EXPECT_EQ(APV.AccountOnCheck, 3);
  ASSERT_TRUE(read_vendor(2));
  EXPECT_EQ(APV.AccountOnCheck, 0);
}

TEST_F(NextVendorAndFieldHistoryTest, TheWizardStartsTheNextNewVendorOnTheFirstTab) {
  ScriptDriver script;
  script.tick("?ENTRYWIZARD")
      .type("?APV:VENDORNAME", "First")
      .press("?NEXT")
      .press("?NEXT")
      .then([](Window& w) { EXPECT_EQ(w.control("?CURRENTTAB").selected, 3); })
      .press("?OK")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?CURRENTTAB").selected, 1);
        EXPECT_EQ(klv::rt::clip(w.control("?TABTITLE").shown()), "General");
        EXPECT_FALSE(w.control("?BACK").enabled());
        EXPECT_TRUE(w.control("?VENDORPICKLIST").visible());
      })
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_TRUE(read_vendor(1));
}

TEST_F(NextVendorAndFieldHistoryTest, InvoiceTabCaptionsAreBoldWhereTheVendorHasSuchInvoices) {
  struct Case {
    klv::rt::ULong vendor;
    const char* statuses;  // one pay status per invoice
    int all, open, paid;   // weights of the invoice history tab (and "All Invoices"), open, paid
  } cases[] = {{1, "", 400, 400, 400}, {2, "R", 700, 700, 400}, {3, "P", 700, 400, 700}, {4, "PO", 700, 700, 700}};
  klv::rt::Long invoice = 100;
  for (const auto& c : cases) {
    add_vendor(c.vendor, "Vendor " + std::to_string(c.vendor));
    for (const char* s = c.statuses; *s != 0; ++s) add_invoice(++invoice, static_cast<klv::rt::Long>(c.vendor), std::string(1, *s).c_str());
  }
  for (const auto& c : cases) {
    ASSERT_TRUE(read_vendor(c.vendor));
    ScriptDriver script;
    script
        .then([&](Window& w) {
          EXPECT_EQ(w.control("?TAB:6").font_weight, c.all) << c.vendor;
          EXPECT_EQ(w.control("?INVTAB:1").font_weight, c.all) << c.vendor;
          EXPECT_EQ(w.control("?INVTAB:2").font_weight, c.open) << c.vendor;
          EXPECT_EQ(w.control("?INVTAB:3").font_weight, c.paid) << c.vendor;
          EXPECT_EQ(w.control("?INVTAB:4").font_weight, 400) << c.vendor;  // no payments
        })
        .press("?Cancel");
    run(ChangeRecord);
    script.verify_done();
  }
}

TEST_F(NextVendorAndFieldHistoryTest, TheHistoryKeyRecallsEveryKindOfVendorField) {
  ScriptDriver script;
  script.type("?APV:VENDORNAME", "First")
      .choose("?CURRENTTAB", 2)
      .type("?APV:CreditLimit", "1500")
      .type("?APV:DefaultTax", "6.125")
      .tick("?APV:SeparateChecks")
      .choose("?CURRENTTAB", 3)
      .type("?APV:FloatDays", "4")
      .choose("?CURRENTTAB", 4)
      .type("?APV:WCOMPCARRIER", "Mutual")
      .type("?APV:LiabCoverage", "250000")
      .tick("?APV:AutoWaiverOfSubrogation")
      .press("?OK")
      // The next new vendor takes back each value with the history key.
      .choose("?CURRENTTAB", 1)
      .type("?APV:VENDORNAME", "Second")
      .choose("?CURRENTTAB", 2)
      .key("?APV:CreditLimit", 704)
      .key("?APV:DefaultTax", 704)
      .key("?APV:SeparateChecks", 704)
      .choose("?CURRENTTAB", 3)
      .key("?APV:FloatDays", 704)
      .choose("?CURRENTTAB", 4)
      .key("?APV:WCOMPCARRIER", 704)
      .key("?APV:LiabCoverage", 704)
      .key("?APV:AutoWaiverOfSubrogation", 704)
      .press("?OK")
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_vendor(2));
  EXPECT_EQ(klv::rt::clip(APV.VendorName), "Second");
  EXPECT_EQ(APV.CreditLimit, (klv::rt::Decimal<15, 2>(1500)));
  EXPECT_DOUBLE_EQ(APV.DefaultTax, 6.125);
  EXPECT_EQ(APV.SeparateChecks, 1);
  EXPECT_EQ(APV.FloatDays, 4);
  EXPECT_EQ(klv::rt::clip(APV.WCompCarrier), "Mutual");
  EXPECT_EQ(APV.LiabCoverage, (klv::rt::Decimal<15, 2>(250000)));
  EXPECT_EQ(APV.AutoWaiverOfSubrogation, 1);
}

}  // namespace

namespace {

TEST_F(NextVendorAndFieldHistoryTest, HelpOpensTheTopicOfTheTabInFront) {
  ScriptDriver script;
  script.choose("?CURRENTTAB", 3).press("?HELP").choose("?CURRENTTAB", 10).press("?HELP").press("?Cancel");
  run(InsertRecord);
  script.verify_done();
  EXPECT_EQ(script.help_shown(), (std::vector<std::string>{"html/AP_Vendors.htm#ap_vendors_terms_tab",
                                                            "html/AP_Vendors.htm#ap_notes_tab"}));
}

}  // namespace

namespace {

TEST_F(NextVendorAndFieldHistoryTest, TheNextNewVendorShowsNoCoPayeeOfTheVendorSaved) {
  add_vendor(9, "Nine Bank");
  ScriptDriver script;
  script.type("?APV:VENDORNAME", "First")
      .choose("?CURRENTTAB", 2)
      .type("?APV:COPAYEEVENDORID", "9")
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?CoPayeeName").shown()), "Nine Bank"); })
      .press("?OK")
      .then([](Window& w) {
        EXPECT_EQ(klv::rt::clip(w.control("?CoPayeeName").shown()), "");
        EXPECT_EQ(w.control("?APV:COPAYEEVENDORID").shown().find_first_not_of(' '), std::string::npos);
      })
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_vendor(1));
  EXPECT_EQ(APV.CoPayeeVendorID, 9u);
}

}  // namespace

namespace {

// Enter on an entry presses OK; the extra accept of OK that Enter posts is taken by the
// save already running and saves nothing twice.
TEST_F(NextVendorAndFieldHistoryTest, EnterSavesOnceAndTheFormWaitsForTheNextVendor) {
  ScriptDriver script;
  script.type("?APV:VENDORNAME", "First")
      .key("?APV:VENDORNAME", klv::ui::Key::Enter)
      .then([](Window& w) {
        EXPECT_EQ(pick_rows(w), (std::vector<std::string>{"2", "Higher"}));
        EXPECT_EQ(klv::rt::clip(w.control("?APV:VENDORNAME").shown()), "");
      })
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(APVENDOR.records(), 1);
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_NextVendorAndFieldHistory_test

// The vendor form's window and field events, driven through the script driver.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/files/CMMASTER.hpp"
#include "klvdata/files/CONTACT.hpp"
#include "klvdata/files/DROPLIST.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/PHONE.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/event.hpp"
#include "siblings/klvmisc/GETCASE.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_Events_test {

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

class UpdateAPVendorEventsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    INIPATH = root.string();
  }
  std::string setup_ini(std::string_view key) {
    return klv::rt::getini("Brintacor Kelvora", key, "", klv::rt::clip(INIPATH.str()) + "\\KLSetup.ini");
  }
};

int run(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPVendor();
  return GLOBALRESPONSE;
}

TEST_F(UpdateAPVendorEventsTest, WizardStepsThroughTabsAndIsRememberedOnClosing) {
  ScriptDriver script;
  script.tick("?ENTRYWIZARD")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?OK").text, "&Finish");
        EXPECT_FALSE(w.control("?BACK").enabled());
        EXPECT_TRUE(w.control("?NEXT").enabled());
        EXPECT_TRUE(w.control("?CURRENTTAB").wizard);
        EXPECT_EQ(w.control("?TABTITLE").shown().substr(0, 7), "General");
        EXPECT_TRUE(w.control("?RequiredLegend").visible());
        EXPECT_EQ(w.control("?PROMPT:APV:VENDORNAME").text, "* Vendor Name:");
      })
      .press("?NEXT")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?CURRENTTAB").selected, 2);
        EXPECT_EQ(klv::rt::clip(w.control("?TABTITLE").shown()), "Miscellaneous");
        EXPECT_TRUE(w.control("?BACK").enabled());
      })
      // A blank name brings the General tab back to the front.
      .press("?OK")
      .answer("&OK", "Vendor Name is Required")
      .then([](Window& w) { EXPECT_EQ(w.control("?CURRENTTAB").selected, 1); })
      .press("?Cancel");
  run(InsertRecord);
  script.verify_done();
  EXPECT_EQ(setup_ini("APVendorEntryWizard"), "1");

  ScriptDriver again;
  again.then([](Window& w) { EXPECT_EQ(w.control("?OK").text, "&Finish"); })
      .tick("?ENTRYWIZARD", false)
      .then([](Window& w) {
        EXPECT_EQ(w.control("?OK").text, "&OK");
        EXPECT_FALSE(w.control("?TABTITLE").visible());
        EXPECT_FALSE(w.control("?RequiredLegend").visible());
        EXPECT_EQ(w.control("?PROMPT:APV:VENDORNAME").text, "Vendor Name:");
      })
      .press("?Cancel");
  run(InsertRecord);
  again.verify_done();
  EXPECT_EQ(setup_ini("APVendorEntryWizard"), "0");
}

TEST_F(UpdateAPVendorEventsTest, DateKeyGoesThroughEditDateAndShowsAtOnce) {
  const klv::rt::Date today = klv::rt::date(3, 14, 2024);
  klv::rt::fix_clock(today, 0);
  ScriptDriver script;
  script.choose("?CURRENTTAB", 4)
      .key("?APV:LIABEXPIRE", Key::letter('t'))
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?APV:LIABEXPIRE").shown()), "3/14/24"); })
      .choose("?CURRENTTAB", 1)
      .type("?APV:VENDORNAME", "Acme")
      .press("?OK")
      .press("?Cancel");
  run(InsertRecord);
  script.verify_done();
  klv::rt::release_clock();
  ASSERT_TRUE(read_vendor(1));
  EXPECT_EQ(APV.LiabExpire, today);
}

TEST_F(UpdateAPVendorEventsTest, TextCaseMenuStoresOnlyAChangedChoice) {
  ScriptDriver script;
  script.click("?APV:VENDORNAME", Key::ctrl(Key::MouseLeft))
      .menu(0)  // closed without a choice
      .click("?APV:VENDORNAME", Key::ctrl(Key::MouseLeft))
      .menu(3)  // "ALL CAPS"
      .then([](Window& w) { EXPECT_EQ(w.control("?APV:VENDORNAME").text_case, klv::ui::TextCase::Upper); })
      .type("?APV:VENDORNAME", "acme")
      .then([](Window&) { EXPECT_EQ(klv::rt::clip(APV.VendorName), "ACME"); })
      .press("?Cancel");
  run(InsertRecord);
  script.verify_done();
  EXPECT_EQ(klvmisc::GETCASE("000APV:VendorName"), "UPR");
}

TEST_F(UpdateAPVendorEventsTest, CancelledNewVendorLeavesNoRowsUnderItsId) {
  add_vendor(1, "One");
  ScriptDriver script;
  script
      .then([](Window&) {
        // Rows hung on the new vendor's id before it was saved, and one of vendor 1.
        EXPECT_EQ(APV.VendorID, 2u);
        CONTACT.clear();
        CON.VendorID = 2;
        ASSERT_EQ(CONTACT.add(), 0);
        PHONE.clear();
        PHO.VendorID = 2;
        ASSERT_EQ(PHONE.add(), 0);
        CONTACT.clear();
        CON.VendorID = 1;
        ASSERT_EQ(CONTACT.add(), 0);
      })
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_EQ(CONTACT.records(), 1);
  EXPECT_EQ(PHONE.records(), 0);
  CONTACT.set();
  ASSERT_EQ(CONTACT.next(), 0);
  EXPECT_EQ(CON.VendorID, 1u);
}

TEST_F(UpdateAPVendorEventsTest, AccountOptionsShowAndStoreTheCode) {
  add_vendor(7, "Acme");
  ASSERT_TRUE(read_vendor(7));
  APV.AccountOnCheck = 3;
  ASSERT_EQ(APVENDOR.put(), 0);
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .then([](Window& w) {
        EXPECT_EQ(w.control("?LOC:AccountOnCheckFace").use->get().as_text(), "1");
        EXPECT_EQ(w.control("?LOC:AccountInDescription").use->get().as_text(), "1");
      })
      .tick("?LOC:AccountOnCheckFace", false)
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(APV.AccountOnCheck, 2);
}

TEST_F(UpdateAPVendorEventsTest, ViewModeLookupsOpenNothingAndOkClosesWithoutWriting) {
  add_vendor(7, "Acme");
  add_vendor(8, "Payee");
  CMMASTER.clear();
  CMM.EntityType = "V";
  CMM.EntityID = 7;
  CMM.Name = "Acme";
  ASSERT_EQ(CMMASTER.add(), 0);
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.type("?APV:City", "Boise")
      .choose("?CURRENTTAB", 2)
      .press("?CALLLOOKUP:3")
      .then([](Window&) { EXPECT_EQ(klv::ui::open_windows().size(), 1u); })
      .press("?OK");
  EXPECT_EQ(run(ViewRecord), RequestCancelled);
  script.verify_done();
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(klv::rt::clip(APV.City), "");
  CMMASTER.set();
  ASSERT_EQ(CMMASTER.next(), 0);
  EXPECT_EQ(klv::rt::clip(CMM.City), "");
}

TEST_F(UpdateAPVendorEventsTest, ComplianceCodesShowAsTextsAndAreStoredBack) {
  add_vendor(7, "Acme");
  ASSERT_TRUE(read_vendor(7));
  APV.WCompCompliance = "W";
  APV.LiabCompliance = "X";  // not one of the four: "Not Used"
  ASSERT_EQ(APVENDOR.put(), 0);
  ScriptDriver script;
  script.choose("?CURRENTTAB", 4)
      .then([](Window& w) {
        EXPECT_EQ(w.control("?LOC:WCompCompliance").use->get().as_text().substr(0, 32), "Compliant with waiver(s) applied");
        EXPECT_EQ(klv::rt::clip(w.control("?LOC:LiabCompliance").use->get().as_text()), "Not Used");
      })
      .choose("?LOC:AutoCompliance", "Non compliant")
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(APV.WCompCompliance, "W");
  EXPECT_EQ(APV.LiabCompliance, "");
  EXPECT_EQ(APV.AutoCompliance, "N");
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST_F(UpdateAPVendorEventsTest, ListsShowOnlyTheVendorsRowsAndMarkTheDefaultRemitTo) {
  add_vendor(7, "Acme");
  add_vendor(8, "Other");
  for (auto [vendor, number] : {std::pair{7u, "208-555-0101"}, {8u, "208-555-0199"}, {7u, "208-555-0102"}}) {
    PHONE.clear();
    PHO.VendorID = vendor;
    PHO.Type = "Cell";
    PHO.Number = number;
    ASSERT_EQ(PHONE.add(), 0);
  }
  klv::abc::access(ARSHIPTO).UseFile();
  for (auto [id, name] : {std::pair{31u, "Lockbox"}, {32u, "Branch"}}) {
    ARSHIPTO.clear();
    ARS.VendorID = 7;
    ARS.RecordID = id;
    ARS.Name = name;
    ASSERT_EQ(ARSHIPTO.add(), 0);
  }
  ASSERT_TRUE(read_vendor(7));
  APV.DefaultRemitTo = "32";
  ASSERT_EQ(APVENDOR.put(), 0);
  ScriptDriver script;
  script
      .then([](Window& w) {
        auto& phones = w.control("?LIST:1");
        ASSERT_EQ(phones.row_count(), 2);
        EXPECT_EQ(phones.find_row("208-555-0199"), 0);
        EXPECT_EQ(w.control("?TAB:8").font_weight, 700);
      })
      .choose("?CURRENTTAB", 8)
      .then([](Window& w) {
        auto& remit = w.control("?LIST:5");
        ASSERT_EQ(remit.row_count(), 2);
        for (long r = 1; r <= 2; ++r)
          EXPECT_EQ(klv::rt::clip(remit.cell(r, 1)) == "*", klv::rt::clip(remit.cell(r, 2)) == "Branch") << r;
      })
      .press("?Cancel");
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  script.verify_done();
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST_F(UpdateAPVendorEventsTest, SubcontractorPrintsLienWaiversAndBalanceIsRecalculatedIntoTheForm) {
  add_vendor(7, "Acme");
  APINV.clear();
  API.InvoiceID = 1;
  API.VendorID = 7;
  API.ApprovedAmount = std::string_view("250.00");
  API.Payments = std::string_view("100.00");
  ASSERT_EQ(APINV.add(), 0);
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .choose("?APV:TYPE", "Subcontractor")
      .then([](Window&) { EXPECT_EQ(APV.PrintLienWaiver, 1); })
      .press("?CALCBALANCE")
      .answer("&Yes", "This process will recalculate the current balance for|this vendor. |Do you wish to proceed?")
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?APV:CurrentBalance").shown()), "150.00"); })
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(APV.Type, "S");
  EXPECT_EQ(APV.PrintLienWaiver, 1);
  EXPECT_EQ(klv::rt::format_number(APV.CurrentBalance), "150");
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST_F(UpdateAPVendorEventsTest, LookupEntriesShowTheCoPayeeAndOpenThePickerForUnknownValues) {
  add_vendor(7, "Acme");
  add_vendor(8, "Payee Bank");
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .type("?APV:COPAYEEVENDORID", "8")
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?CoPayeeName").shown()), "Payee Bank"); })
      .type("?APV:DEFAULTACCOUNT", "9999")
      .expect_window("Select an Account")
      .close_window()
      .then([](Window& w) {
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?APV:DEFAULTACCOUNT");
      })
      .type("?APV:DEFAULTACCOUNT", "")
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(APV.CoPayeeVendorID, 8u);
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST_F(UpdateAPVendorEventsTest, ClassificationOffersTheRememberedValuesOfItsOwnList) {
  klv::abc::access(DROPLIST).UseFile();
  for (auto [list, value] : {std::pair{"APV Classification", "Plumbing"}, {"APV Classification", "Electrical"},
                             {"Job Type", "Remodel"}}) {
    DROPLIST.clear();
    DPL.FieldName = list;
    DPL.StringVal = value;
    ASSERT_EQ(DROPLIST.add(), 0);
  }
  add_vendor(7, "Acme");
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .then([](Window& w) {
        auto& combo = w.control("?APV:CATEGORY");
        ASSERT_EQ(combo.row_count(), 2);
        EXPECT_EQ(klv::rt::clip(combo.cell(1, 1)), "Electrical");
      })
      .focus("?APV:CATEGORY")
      .then([](Window&) { EXPECT_EQ(klv::rt::clip(REPORTFILTER), "APV Classification"); })
      .choose("?APV:CATEGORY", "Plumbing")
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(klv::rt::clip(APV.Category), "Plumbing");
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST_F(UpdateAPVendorEventsTest, AttachmentsAreAddedFromTheFileDialogAndDeletedAfterAsking) {
  add_vendor(7, "Acme");
  const std::string file = (root / "w9-form.pdf").string();
  { std::ofstream(file) << "%PDF-1.4 sample"; }
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 9)
      .press("?INSERTIMAGE")
      .choose_file(file)
      .then([](Window& w) {
        auto& list = w.control("?IMAGELIST");
        ASSERT_EQ(list.row_count(), 1);
        EXPECT_EQ(klv::rt::clip(list.cell(1, 1)), "w9-form.pdf");
        EXPECT_EQ(klv::rt::clip(list.cell(1, 3)), "PDF");
        EXPECT_EQ(w.control("?TAB:9").font_weight, 700);
      })
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(APV.Attachments, 1);

  ScriptDriver remove;
  remove.choose("?CURRENTTAB", 9)
      .select_row("?IMAGELIST", 1)
      .press("?DELETEIMAGE")
      .answer("&Yes", "Are you sure you want to delete the highlighted attachment?")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?IMAGELIST").row_count(), 0);
        EXPECT_EQ(w.control("?TAB:9").font_weight, 400);
      })
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  remove.verify_done();
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(APV.Attachments, 0);
  EXPECT_EQ(IMAGES.records(), 0);
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST_F(UpdateAPVendorEventsTest, NotesAreTaggedIntoTheGlobalTagQueue) {
  add_vendor(7, "Acme");
  klv::abc::access(NOTES).UseFile();
  for (const char* heading : {"First", "Second"}) {
    NOTES.clear();
    NOTE.VendorID = 7;
    NOTE.Heading = heading;
    ASSERT_EQ(NOTES.add(), 0);
  }
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 10)
      .click("?LIST:4", klv::ui::Key::MouseLeft, 2, 3)  // beside the tag column, which tags
      .press("?DASTAG")
      .then([](Window& w) {
        ASSERT_EQ(TAGQUE2.records(), 1);
        auto& list = w.control("?LIST:4");
        EXPECT_EQ(klv::rt::clip(list.cell(2, 1)), "*");
        EXPECT_EQ(klv::rt::clip(list.cell(1, 1)), "");
      })
      .press("?DASTAGALL")
      .then([](Window&) { EXPECT_EQ(TAGQUE2.records(), 2); })
      .press("?DASUNTAGALL")
      .then([](Window&) { EXPECT_EQ(TAGQUE2.records(), 0); })
      .press("?DASTAG")
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
  EXPECT_EQ(TAGQUE2.records(), 0);  // emptied when the form closes
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_Events_test

// The vendor form's hot keys and the smaller field rules: Insert on a tab's list, the edit
// menu on a right click, Enter on "Copy From...", F2 on the job limit, the DBA name's
// text-case menu and the focus after "Edit Prompts".
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/event.hpp"
#include "siblings/klvmisc/GETCASE.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_HotKeysAndFieldRules_test {

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

class HotKeysAndFieldRulesTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    INIPATH = root.string();
    add_vendor(7, "Acme Supply", "1 Main St");
  }
};

int change_vendor_7() {
  EXPECT_TRUE(read_vendor(7));
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  return GLOBALRESPONSE;
}

TEST_F(HotKeysAndFieldRulesTest, InsertPressesTheAddButtonOfTheTabShownAndNothingElsewhere) {
  ScriptDriver script;
  script.choose("?CURRENTTAB", 8)
      .key("?LIST:5", Key::Insert)
      .expect_window("Adding a Remit To Address")
      .then([](Window&) { EXPECT_EQ(klv::rt::clip(REPORTFILTER.str()), "AP"); })
      .press("?Cancel")
      .choose("?CURRENTTAB", 3)
      .key("?APV:DUETERMS", Key::Insert)
      .then([](Window& w) { EXPECT_EQ(w.title.find("Remit"), std::string::npos); })
      .press("?Cancel");
  EXPECT_EQ(change_vendor_7(), RequestCancelled);
  script.verify_done();
}

TEST_F(HotKeysAndFieldRulesTest, RightClickOffersTheEditMenuOnTheFocusedEntry) {
  klvap::SetClipboardText("Springfield");
  ScriptDriver script;
  script.focus("?APV:CITY")
      .click("?APV:CITY", Key::MouseRight)
      .menu("&Paste")
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?APV:CITY").shown()), "Springfield"); })
      .press("?Cancel");
  change_vendor_7();
  script.verify_done();
}

TEST_F(HotKeysAndFieldRulesTest, EnterOnCopyFromMovesOnWithoutAsking) {
  ScriptDriver script;
  script.focus("?COPYFROM")
      .key(Key::Enter)
      .then([](Window& w) {
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_NE(klv::rt::upper(w.focus()->equate()), "?COPYFROM");
      })
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;  // the button is there for a new vendor
  klvap::UpdateAPVendor();
  script.verify_done();
}

TEST_F(HotKeysAndFieldRulesTest, F2OnTheJobLimitOpensTheJobPicker) {
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .key("?INVOICEJOBLIMIT", Key::F2)
      .expect_window("Select a Job")
      .press("?Close")
      .press("?Cancel");
  change_vendor_7();
  script.verify_done();
}

TEST_F(HotKeysAndFieldRulesTest, DbaNameLeftByACtrlClickOffersItsTextCaseMenu) {
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .focus("?APV:DBANAME")
      .then([](Window& w) { w.input_text(w.control("?APV:DBANAME"), "abc"); })  // typed, not yet left
      .click("?APV:FEDERALID", Key::ctrl(Key::MouseLeft))
      .menu("   ALL CAPS")
      .then([](Window& w) { EXPECT_EQ(w.control("?APV:DBANAME").text_case, klv::ui::TextCase::Upper); })
      .press("?Cancel");
  change_vendor_7();
  script.verify_done();
  EXPECT_EQ(klvmisc::GETCASE("000APV:DBAName"), "UPR");
}

TEST_F(HotKeysAndFieldRulesTest, EditPromptsMovesTheFocusBetweenLabelsAndValues) {
  ScriptDriver script;
  script.choose("?CURRENTTAB", 5)
      .tick("?EDITUSERDEFINED")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?USD:U1").visible());
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(klv::rt::upper(w.focus()->equate()), "?USD:U1");
      })
      .tick("?EDITUSERDEFINED", false)
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?USD:U1").visible());
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(klv::rt::upper(w.focus()->equate()), "?APV:UD1");
      })
      .press("?Cancel");
  change_vendor_7();
  script.verify_done();
}

// The remit-to option: the main address clears the default, one of the addresses takes the
// first one listed, and with none listed the option falls back to the main address. The
// default mark in the list follows at once.
TEST_F(HotKeysAndFieldRulesTest, RemitOptionSetsTheDefaultAndTheListMarkFollows) {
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
  add_vendor(8, "No Addresses");
  auto marked = [](Window& w) {
    std::string out;
    auto& list = w.control("?LIST:5");
    for (long r = 1; r <= list.row_count(); ++r)
      if (klv::rt::clip(list.cell(r, 1)) == "*") out += klv::rt::clip(list.cell(r, 2));
    return out;
  };
  ScriptDriver script;
  script.choose("?CURRENTTAB", 8)
      .then([&](Window& w) { EXPECT_EQ(marked(w), "Branch"); })
      .choose("?RemitOption", 1)
      .then([&](Window& w) {
        EXPECT_EQ(klv::rt::clip(APV.DefaultRemitTo), "");
        EXPECT_EQ(marked(w), "");
      })
      .choose("?RemitOption", 2)
      .then([&](Window& w) {
        EXPECT_EQ(klv::rt::clip(APV.DefaultRemitTo), "31");
        EXPECT_EQ(marked(w), "Lockbox");
      })
      .press("?Cancel");
  change_vendor_7();
  script.verify_done();

  ScriptDriver none;
  none.choose("?CURRENTTAB", 8)
      .choose("?RemitOption", 2)
      .then([](Window& w) {
        EXPECT_EQ(w.control("?RemitOption").selected, 1);
        EXPECT_EQ(klv::rt::clip(APV.DefaultRemitTo), "");
      })
      .press("?Cancel");
  ASSERT_TRUE(read_vendor(8));
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  none.verify_done();
}

// Files dropped on the form while Attachments is shown are offered for attaching; the
// General tab takes no drop.
TEST_F(HotKeysAndFieldRulesTest, FilesDroppedOnTheAttachmentsTabAreOfferedAndNoDropsNothing) {
  const std::string file = (root / "quote.pdf").string();
  std::ofstream(file) << "%PDF-1.4\n";
  ScriptDriver script;
  script.choose("?CURRENTTAB", 9)
      .drop("?IMAGELIST", "~FILE", "/tmp/a.pdf,/tmp/b.pdf,/tmp/c.pdf")
      .answer("&No", "Would you like to attach these files|to Vendor 7?")
      .then([](Window& w) { EXPECT_EQ(w.control("?IMAGELIST").row_count(), 0); })
      .drop("?IMAGELIST", "~FILE", file)
      .answer("&Yes", "Would you like to attach this file|to Vendor 7?")
      .then([](Window& w) { EXPECT_EQ(w.control("?IMAGELIST").row_count(), 1); })
      .choose("?CURRENTTAB", 1)
      .then([](Window& w) { EXPECT_TRUE(w.drop_ids.empty()); })
      .press("?Cancel");
  change_vendor_7();
  script.verify_done();
}

// The program closing down closes the form without asking and keeps its settings.
TEST_F(HotKeysAndFieldRulesTest, CloseDownCancelsWithoutAskingAndKeepsTheWizardSetting) {
  GLO::ConfirmCancel = 1;
  ScriptDriver script;
  script.type("?APV:VENDORNAME", "Changed").tick("?ENTRYWIZARD").close_down();
  EXPECT_EQ(change_vendor_7(), RequestCancelled);
  script.verify_done();
  EXPECT_EQ(klv::rt::getini("Brintacor Kelvora", "APVendorEntryWizard", "", klv::rt::clip(INIPATH.str()) + "\\KLSetup.ini"),
            "1");
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(klv::rt::clip(APV.VendorName), "Acme Supply");
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_HotKeysAndFieldRules_test

// The vendor form driven through the script driver on a temporary company.
#include "klvap/vendors/UpdateAPVendor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/CMMASTER.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/USERDEF.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/rt/text.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_test {

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using Rows = std::vector<std::string>;

class UpdateAPVendorTest : public FormTest {};

int run(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPVendor();
  return GLOBALRESPONSE;
}
int run_request(int request) { return run(request); }

TEST_F(UpdateAPVendorTest, NewVendorOnEmptyFileTakesIdOneAndTheCompanyDefaults) {
  edit_systems([](auto& s) {
    s.DefaultDueTerms = "Net thirty days please";  // 20 characters kept, 15 reach the vendor
    s.DefaultDueType = "N";
    s.DefaultDueDays = 30;
    s.APAccount = "2000";
  });
  ScriptDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Adding a Vendor  (New)");
        EXPECT_EQ(pick_rows(w), (Rows{"1", "Higher"}));
        EXPECT_FALSE(w.control("?APV:VENDORID").visible());
      })
      .type("?APV:VENDORNAME", "Acme Supply")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(pick_rows(w), (Rows{"2", "Higher"})); })  // stays open for the next
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_vendor(1));
  EXPECT_EQ(klv::rt::clip(APV.VendorName), "Acme Supply");
  EXPECT_EQ(APV.Type, "V");
  EXPECT_EQ(APV.Active, 1);
  EXPECT_EQ(APV.MailingList, 1);
  EXPECT_EQ(APV.ExpirationsOnStub, 1);
  EXPECT_EQ(klv::rt::clip(APV.DueTerms), "Net thirty days");
  EXPECT_EQ(APV.DueDays, 30);
  EXPECT_EQ(klv::rt::clip(APV.APAccount), "2000");
}

TEST_F(UpdateAPVendorTest, FreeIdsBelowThePrimedIdAreOfferedAndAdjustedAfterEachInsert) {
  add_vendor(1, "One");
  add_vendor(2, "Two");
  add_vendor(5, "Five");
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_EQ(pick_rows(w), (Rows{"3", "4", "6", "Higher"})); })
      .type("?APV:VENDORNAME", "Three")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(pick_rows(w), (Rows{"4", "6", "Higher"})); })
      .choose("?VENDORPICKLIST", "6")
      .type("?APV:VENDORNAME", "Six")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(pick_rows(w), (Rows{"4", "7", "Higher"})); })
      .type("?APV:VENDORNAME", "Four")
      .press("?OK")
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  for (auto [id, name] : {std::pair{3u, "Three"}, {6u, "Six"}, {4u, "Four"}}) {
    ASSERT_TRUE(read_vendor(id)) << id;
    EXPECT_EQ(klv::rt::clip(APV.VendorName), name);
  }
}

TEST_F(UpdateAPVendorTest, NextIdOnlyKeepsThePrimedNumber) {
  add_vendor(1, "One");
  add_vendor(2, "Two");
  add_vendor(5, "Five");
  edit_systems([](auto& s) { s.NextVendorIDOnly = 1; });
  ScriptDriver script;
  script.type("?APV:VENDORNAME", "Six").press("?OK").press("?Cancel");
  run(InsertRecord);
  script.verify_done();
  EXPECT_TRUE(read_vendor(6));
  EXPECT_FALSE(read_vendor(3));
}

TEST_F(UpdateAPVendorTest, BlankNameIsRefusedAndNothingIsSaved) {
  ScriptDriver script;
  script.press("?OK")
      .answer("&OK", "Vendor Name is Required")
      .then([](Window& w) { ASSERT_NE(w.focus(), nullptr); EXPECT_EQ(w.focus()->equate(), "?APV:VENDORNAME"); })
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_EQ(APVENDOR.records(), 0);
}

TEST_F(UpdateAPVendorTest, MissingFederalIdOf1099VendorAsksFirst) {
  ScriptDriver script;
  script.type("?APV:VENDORNAME", "Acme")
      .choose("?CURRENTTAB", 2)
      .choose("?APV:Print1099", 2)
      .press("?OK")
      .answer("&Yes", "but no Federal ID number has been entered")
      .press("?OK")
      .answer("&No", "Would you like to")
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(APVENDOR.records(), 1);
}

// Yes to "Missing Federal ID" from another tab brings the Federal ID's tab forward with the
// focus in it, so what the clerk types next is the number and not part of the name.
TEST_F(UpdateAPVendorTest, YesToMissingFederalIdTakesTheFocusToItsTab) {
  ScriptDriver script;
  script.type("?APV:VENDORNAME", "Acme")
      .choose("?CURRENTTAB", 2)
      .choose("?APV:Print1099", 2)
      .choose("?CURRENTTAB", 1)
      .press("?OK")
      .answer("&Yes", "but no Federal ID number has been entered")
      .then([](Window& w) {
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?APV:FEDERALID");
        EXPECT_EQ(w.control("?CURRENTTAB").selected, 2);
      })
      .type("?APV:FEDERALID", "93-1234567")
      .press("?OK")
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  ASSERT_EQ(APVENDOR.records(), 1);
  APVENDOR.set();
  ASSERT_EQ(APVENDOR.next(), 0);
  EXPECT_EQ(klv::rt::clip(APV.FederalID), "93-1234567");
  EXPECT_EQ(klv::rt::clip(APV.VendorName), "Acme");
}

TEST_F(UpdateAPVendorTest, DuplicateNameAndAddressWarnings) {
  edit_systems([](auto& s) { s.CheckVendorDuplicates = 1; });
  add_vendor(1, "ACME SUPPLY", "1 Main St");
  add_vendor(2, "Other", "9 Elm St");
  ScriptDriver script;
  // Same name in other letter case: only the name warning although the address matches too.
  script.type("?APV:VENDORNAME", "Acme Supply")
      .type("?APV:ADDRESS", "1 main st")
      .press("?OK")
      .answer("&No", "A vendor named Acme Supply has already been entered (Vendor ID 1).|Do you still want to save this vendor?")
      .then([](Window& w) { ASSERT_NE(w.focus(), nullptr); EXPECT_EQ(w.focus()->equate(), "?APV:VENDORNAME"); })
      .type("?APV:VENDORNAME", "Acme  Supply")  // inner blanks count
      .type("?APV:ADDRESS", "9 ELM ST")
      .press("?OK")
      .answer("&Yes", "Vendor (2) Other has already been entered with this address.|Do you still want to save this vendor?")
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(APVENDOR.records(), 3);
}

// A long name shows whole in the form's title (it was cut at 35 characters, mid-word).
TEST_F(UpdateAPVendorTest, TheTitleNamesALongNameWhole) {
  add_vendor(68, "Northwestern Concrete Works & Precast Supply");
  ASSERT_TRUE(read_vendor(68));
  ScriptDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Changing a Vendor  (68  Northwestern Concrete Works & Precast Supply)");
      })
      .press("?Cancel");
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  script.verify_done();
}

TEST_F(UpdateAPVendorTest, ChangeCarriesTheHoldToOpenInvoicesAndWritesTheNote) {
  edit_systems([](auto& s) { s.VendorChangeNotes = 1; });
  add_vendor(7, "Acme");
  add_invoice(1, 7, "O");
  add_invoice(2, 7, "P");
  add_invoice(3, 8, "O");
  add_invoice(4, 7, "R");
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Changing a Vendor  (7  Acme)");
        EXPECT_FALSE(w.control("?VENDORPICKLIST").visible());
        EXPECT_FALSE(w.control("?APV:VENDORID").enabled());
      })
      .choose("?CURRENTTAB", 2)
      .tick("?APV:HoldPayment")
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(APV.HoldPayment, 1);
  for (auto [id, hold] : {std::pair{1, 1}, {2, 0}, {3, 0}, {4, 0}}) {
    APINV.clear();
    API.InvoiceID = id;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    EXPECT_EQ(API.HoldPayment, hold) << "invoice " << id;
  }
  EXPECT_EQ(notes_of(7), (Rows{"The following change was made to this Vendor record:\r\n"
                               "> Vendor placed on Payment Hold\r\n"}));
  EXPECT_EQ(klv::rt::clip(NOTE.Heading), "Changes to Vendor");
  EXPECT_EQ(klv::rt::clip(NOTE.UserID), "V2U");
}

TEST_F(UpdateAPVendorTest, ChangeNoteAsksWhenSetSoAndNotAtAllWithoutChanges) {
  edit_systems([](auto& s) { s.VendorChangeNotes = 2; });
  add_vendor(7, "Acme");
  ASSERT_TRUE(read_vendor(7));
  {
    ScriptDriver script;
    script.press("?OK");  // nothing changed: no question, no note
    EXPECT_EQ(run(ChangeRecord), RequestCompleted);
    script.verify_done();
  }
  EXPECT_TRUE(notes_of(7).empty());
  ASSERT_TRUE(read_vendor(7));
  {
    ScriptDriver script;
    script.type("?APV:City", "Boise").press("?OK").answer("&No", "Add a note describing changes to this Vendor?");
    EXPECT_EQ(run(ChangeRecord), RequestCompleted);
    script.verify_done();
  }
  EXPECT_TRUE(notes_of(7).empty());
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(klv::rt::clip(APV.City), "Boise");
}

TEST_F(UpdateAPVendorTest, ContactManagerRowFollowsTheVendor) {
  add_vendor(7, "Acme");
  CMMASTER.clear();
  CMM.EntityType = "V";
  CMM.EntityID = 7;
  CMM.Name = "Acme";
  ASSERT_EQ(CMMASTER.add(), 0);
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.type("?APV:Contact", "Mary Ann Smith Jones").type("?APV:City", "Boise").press("?OK");
  run(ChangeRecord);
  script.verify_done();
  CMMASTER.clear();
  CMM.EntityType = "V";
  CMM.EntityID = 7;
  ASSERT_EQ(CMMASTER.get(CMMASTER.KeyEntityID), 0);
  EXPECT_EQ(klv::rt::clip(CMM.City), "Boise");
  EXPECT_EQ(klv::rt::clip(CMM.FirstName), "Mary");
  EXPECT_EQ(klv::rt::clip(CMM.MiddleName), "A");
  EXPECT_EQ(klv::rt::clip(CMM.LastName), "Jones");
}

TEST_F(UpdateAPVendorTest, UserWithoutTheRightOnlyViews) {
  USERFILE.clear();
  USR.UserID = "V2U";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.MayChangeVendors = 0;
  ASSERT_EQ(USERFILE.put(), 0);
  add_vendor(7, "Acme");
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_EQ(w.title, "Viewing a Vendor"); })
      .type("?APV:City", "Boise")
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  script.verify_done();
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(klv::rt::clip(APV.City), "");

  ScriptDriver refuse;
  refuse.answer("&OK", "You are not allowed to add or delete vendors.");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  refuse.verify_done();
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;

TEST_F(UpdateAPVendorTest, VendorListTakesANewVendorAndAnInactiveVendorsColour) {
  add_vendor(1, "Zeta");
  add_vendor(2, "Beta");
  klvap::VendorQueue.free();
  for (auto [id, name] : {std::pair{2u, "Beta"}, {1u, "Zeta"}}) {
    klvap::VendorQueue.clear();
    klvap::VendorQueue.buf.VQVendorID = id;
    klvap::VendorQueue.buf.VQVendorName = name;
    klvap::VendorQueue.add();
  }
  ScriptDriver script;
  script.type("?APV:VENDORNAME", "Alpha").press("?OK").press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
  ASSERT_EQ(klvap::VendorQueue.records(), 3);
  EXPECT_EQ(klv::rt::clip(klvap::VendorQueue.at(1).VQVendorName), "Alpha");
  EXPECT_EQ(klvap::VendorQueue.at(1).VQActive, 1);
  EXPECT_EQ(klvap::VendorColours(klvap::VendorQueue.at(1)).normal_fg, -1);

  // Renamed and made inactive: the list keeps the old name and turns it green.
  ASSERT_TRUE(read_vendor(1));
  ScriptDriver change;
  change.type("?APV:VENDORNAME", "Aardvark").choose("?CURRENTTAB", 2).tick("?APV:Active", false).press("?OK");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  change.verify_done();
  ASSERT_EQ(klvap::VendorQueue.records(), 3);
  const auto& zeta = klvap::VendorQueue.at(3);
  EXPECT_EQ(klv::rt::clip(zeta.VQVendorName), "Zeta");
  EXPECT_EQ(zeta.VQActive, 0);
  EXPECT_EQ(klvap::VendorColours(zeta).normal_fg, 32768);
  EXPECT_EQ(klvap::VendorColours(zeta).selected_fg, 65280);
  klvap::VendorQueue.free();
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST_F(UpdateAPVendorTest, AttachmentsFlagFollowsTheBoldAttachmentsTab) {
  add_vendor(7, "Acme");
  add_vendor(8, "Bare");
  klv::abc::access(IMAGES).UseFile();
  IMAGES.clear();
  IMG.Type = "APVendor";
  IMG.NumericID = 7;
  ASSERT_EQ(IMAGES.add(), 0);
  for (auto [vendor, bold] : {std::pair{7u, 1}, {8u, 0}}) {
    const auto id = vendor;
    const int flag = bold;
    ASSERT_TRUE(read_vendor(id));
    APV.Attachments = static_cast<klv::rt::Byte>(1 - flag);
    ASSERT_EQ(APVENDOR.put(), 0);
    ScriptDriver script;
    script.then([flag](Window& w) { EXPECT_EQ(w.control("?TAB:9").font_weight, flag ? 700 : 400); })
        .type("?APV:City", "Boise")
        .press("?OK");
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPVendor();
    script.verify_done();
    ASSERT_TRUE(read_vendor(id));
    EXPECT_EQ(APV.Attachments, flag) << id;
  }
}

TEST_F(UpdateAPVendorTest, ChangedDefaultRemitToReachesUnpaidInvoicesWhenAsked) {
  edit_systems([](auto& s) { s.VendorChangeNotes = 1; });
  add_vendor(7, "Acme");
  klv::abc::access(ARSHIPTO).UseFile();
  ARSHIPTO.clear();
  ARS.VendorID = 7;
  ARS.RecordID = 31;
  ARS.Name = "Acme Lockbox";
  ASSERT_EQ(ARSHIPTO.add(), 0);
  add_invoice(1, 7, "O");
  add_invoice(2, 7, "P");
  add_invoice(3, 7, "R", 0, 31);
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 8)
      .choose("?REMITOPTION", "Default to one of the addresses below")
      .press("?OK")
      .answer("&Yes", "You have elected to change the default Remit-To address|for this vendor.  Do you wish to "
                      "change the Remit-To|address on all unpaid invoices for this vendor?");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
  for (auto [id, remit] : {std::pair{1, 31u}, {2, 0u}, {3, 31u}}) {
    APINV.clear();
    API.InvoiceID = id;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    EXPECT_EQ(API.RemitToID, remit) << "invoice " << id;
  }
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(klv::rt::clip(APV.DefaultRemitTo), "31");
  const auto notes = notes_of(7);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("> Default Remit-To Address was changed from Acme to Acme Lockbox\r\n"), std::string::npos);
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST_F(UpdateAPVendorTest, TabRightsAndGenericModeHideWhatTheySay) {
  USERFILE.clear();
  USR.UserID = "V2U";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.VendorTabRights = "11111011 1";  // sixth tab hidden; a blank leaves the ninth
  ASSERT_EQ(USERFILE.put(), 0);
  GENERIC = 1;
  ScriptDriver script;
  script
      .then([](Window& w) {
        for (int t = 1; t <= 10; ++t)
          EXPECT_EQ(w.control("?TAB:" + std::to_string(t)).hidden, t == 6) << t;
        for (const char* c : {"?APV:RetentionRate", "?APV:Type", "?APV:PrintLienWaiver", "?LOC:DEFAULTINVOICETYPE",
                              "?APV:SPACCOUNT", "?PRINTLIENWAIVER", "?INVOICEJOBLIMIT"})
          EXPECT_TRUE(w.control(c).hidden) << c;
        EXPECT_EQ(w.control("?INVOICELEGEND").text,
                  "* Flags Legend:  Invoice Type ('T'rade)     Pay Status ('O'pen  'R'eady to Pay  'P'aid)");
      })
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
  GENERIC = 0;
}

TEST_F(UpdateAPVendorTest, UserActivityLineForAnAddAndForARealChangeOnly) {
  GLO::LogUserActivity = 2;
  add_vendor(7, "Acme");
  ScriptDriver add;
  add.type("?APV:VENDORNAME", "Beta").press("?OK").press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPVendor();
  add.verify_done();
  for (const char* city : {"", "Boise"}) {  // OK without a change, then with one
    ASSERT_TRUE(read_vendor(7));
    ScriptDriver change;
    if (*city) change.type("?APV:City", city);
    change.press("?OK");
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPVendor();
    change.verify_done();
  }
  std::vector<std::string> lines;
  USERLOG.set();
  while (USERLOG.next() == 0) {
    EXPECT_EQ(klv::rt::clip(USL.Area), "AP Vendors");
    lines.push_back(std::to_string(static_cast<unsigned long>(USL.RecordID)) + " " + klv::rt::clip(USL.Text));
  }
  // Each line is numbered by the file.
  EXPECT_EQ(lines, (std::vector<std::string>{"1 Added vendor (1) Beta", "2 Changed vendor (7) Acme"}));
  GLO::LogUserActivity = 0;
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST_F(UpdateAPVendorTest, UserDefinedLabelsAreCreatedEditedAndNameTheChangeNote) {
  edit_systems([](auto& s) { s.VendorChangeNotes = 1; });
  add_vendor(7, "Acme");
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 5)
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?USD:U2:Text").visible());
        EXPECT_FALSE(w.control("?USD:U2").visible());
      })
      .tick("?EditUserDefined")
      .type("?USD:U2", "Union Local")
      .type("?APV:UD2", "483")
      .press("?OK");
  EXPECT_EQ(run_request(ChangeRecord), RequestCompleted);
  script.verify_done();
  USERDEF.clear();
  USD.File = "APVendor";
  ASSERT_EQ(USERDEF.get(USERDEF.KeyFile), 0);  // made on first opening, labels written on OK
  EXPECT_EQ(klv::rt::clip(USD.U2), "Union Local");
  ASSERT_EQ(notes_of(7).size(), 1u);
  EXPECT_NE(notes_of(7)[0].find("> Union Local changed from  to 483\r\n"), std::string::npos);
}

// A caption the company left blank shows as "User Defined n"; an edited caption shows
// when the prompts are no longer being edited, and clearing one brings the default back.
TEST_F(UpdateAPVendorTest, UserDefinedPromptsNameBlankCaptionsByNumber) {
  add_vendor(7, "Acme");
  ASSERT_TRUE(read_vendor(7));
  auto prompt = [](Window& w, int n) { return w.control("?USD:U" + std::to_string(n) + ":Text").text; };
  ScriptDriver script;
  script.choose("?CURRENTTAB", 5)
      .then([&](Window& w) {
        EXPECT_EQ(prompt(w, 1), "User Defined 1");
        EXPECT_EQ(prompt(w, 15), "User Defined 15");
      })
      .tick("?EditUserDefined")
      .type("?USD:U2", "Union Local")
      .type("?USD:U3", "Gate Code")
      .tick("?EditUserDefined", false)
      .then([&](Window& w) {
        EXPECT_EQ(prompt(w, 2), "Union Local");
        EXPECT_EQ(prompt(w, 3), "Gate Code");
      })
      .tick("?EditUserDefined")
      .type("?USD:U3", "")
      .tick("?EditUserDefined", false)
      .then([&](Window& w) {
        EXPECT_EQ(prompt(w, 2), "Union Local");
        EXPECT_EQ(prompt(w, 3), "User Defined 3");
      })
      .press("?OK");
  EXPECT_EQ(run_request(ChangeRecord), RequestCompleted);
  script.verify_done();
  USERDEF.clear();
  USD.File = "APVendor";
  ASSERT_EQ(USERDEF.get(USERDEF.KeyFile), 0);
  EXPECT_EQ(klv::rt::clip(USD.U3), "");  // the default is shown, never written
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_test

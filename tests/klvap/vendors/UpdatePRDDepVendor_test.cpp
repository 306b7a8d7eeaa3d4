// The bank data form: the routing check, the OK rules, the pre-note box, masking,
// rights and the note a change leaves.
#include "klvap/vendors/UpdatePRDDepVendor.hpp"

#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"

#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdatePRDDepVendor_test {

namespace {

using namespace v3test;
using klv::ui::Window;

TEST(ABARoutingSum, WeightsAndLength) {
  EXPECT_EQ(klvap::ABARoutingSum("123456780"), 150);
  EXPECT_EQ(klvap::ABARoutingSum("123456789 "), 159);
  EXPECT_EQ(klvap::ABARoutingSum("12345678"), -1);
  EXPECT_EQ(klvap::ABARoutingSum("12345678A"), -1);
  EXPECT_EQ(klvap::ABARoutingSum("1234567890"), -1);
}

TEST(MaskBankNumber, KeepsTheLastFour) {
  EXPECT_EQ(klvap::MaskBankNumber("123456789 "), "*****6789");
  EXPECT_EQ(klvap::MaskBankNumber("123"), "***");
  EXPECT_EQ(klvap::MaskBankNumber("   "), "");
}

class BankData : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    add_vendor(1042, "Acme Supply");
  }
  // The vendor's row as stored, or false.
  static bool stored_row() {
    PRDDEP.clear();
    PRDD.VendorID = 1042;
    return PRDDEP.set(PRDDEP.KeyVendorID, PRDDEP.KeyVendorID) == 0 && PRDDEP.next() == 0 && PRDD.VendorID == 1042;
  }
  static void add_row(const char* routing, const char* account, int status) {
    PRDDEP.clear();
    PRDD.VendorID = 1042;
    PRDD.BankName = "First Bank";
    PRDD.Routing = routing;
    PRDD.Account = account;
    PRDD.Type = "C";
    PRDD.PreNoteStatus = status;
    static klv::rt::Long next_id = 0;
    PRDD.RecordID = ++next_id;  // numbered here: the data layer's own numbering of this file fails
    ASSERT_EQ(PRDDEP.add(), 0) << PRDDEP.error();
  }
  static int run(klv::rt::Long request) {
    GLOBALREQUEST = request;
    klvap::UpdatePRDDepVendor();
    return GLOBALRESPONSE;
  }
};

TEST_F(BankData, InsertWithAValidRoutingNumberSavesCheckingWithPreNoteDue) {
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "EFT Settings");
     EXPECT_EQ(w.control("?PreNote").use->get().as_int(), 1);
     EXPECT_EQ(klvdata::PRDD.Type, "C");
   })
      .type("?PRDD:BankName", "First Bank")
      .type("?PRDD:Routing", "123456780")
      .type("?PRDD:Account", "000123456")
      .press("?OK");
  PRDDEP.clear();
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  EXPECT_TRUE(s.boxes.empty());
  ASSERT_TRUE(stored_row());
  EXPECT_EQ(PRDD.Routing, "123456780");
  EXPECT_EQ(PRDD.Account, "000123456");
  EXPECT_EQ(PRDD.Type, "C");
  EXPECT_EQ(PRDD.PreNoteStatus, 0);
}

TEST_F(BankData, RoutingNumberChecks) {
  struct Case {
    const char* routing;
    const char* answer;  // the box's answer, or nullptr when none is expected
    const char* title;
    bool accepted;
  };
  const Case cases[] = {
      {"123456789", "&Yes", "Confirm Invalid Routing Number", true},
      {"123456789", "&No", "Confirm Invalid Routing Number", false},
      {"12345678", "&OK", "Invalid Number", false},
      {"12345678A", "&OK", "Invalid Number", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.routing) + " " + c.answer);
    add_row("123456780", "555", 1);
    BoxDriver s;
    s.type("?PRDD:Routing", c.routing).answer(c.answer).then([&](Window& w) {
      // A refused number keeps the focus on the routing entry, as typed.
      if (!c.accepted) {
        EXPECT_EQ(w.focus()->equate(), "?PRDD:Routing");
        EXPECT_EQ(w.control("?PRDD:Routing").shown(), c.routing);
      }
    });
    if (c.accepted) s.press("?OK");
    else s.press("?Cancel");
    run(ChangeRecord);
    s.verify_done();
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].title, c.title);
    ASSERT_TRUE(stored_row());
    EXPECT_EQ(PRDD.Routing, c.accepted ? c.routing : "123456780");
    PRDDEP.remove();
  }
}

TEST_F(BankData, OkRefusesBlankAndNonNumericFieldsWithTheFocusOnThem) {
  BoxDriver s;
  s.press("?OK")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?PRDD:BankName"); })
      .type("?PRDD:BankName", "First Bank")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?PRDD:Routing"); })
      .type("?PRDD:Routing", "123456780")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?PRDD:Account"); })
      .type("?PRDD:Account", "12-345")
      .press("?OK")
      .answer("&OK", "The value entered into the Account Number field contains")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?PRDD:Account"); })
      .type("?PRDD:Account", "12345")
      .press("?OK");
  PRDDEP.clear();
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].title, "Invalid Character");
  ASSERT_TRUE(stored_row());
  EXPECT_EQ(PRDD.Account, "12345");
}

TEST_F(BankData, PreNoteBoxFollowsAndSetsTheStatus) {
  // Status 1 shows the box clear and saving untouched keeps 1; status 0 cleared stores 1;
  // ticking it again stores 0.
  add_row("123456780", "555", 1);
  {
    BoxDriver s;
    s.then([](Window& w) { EXPECT_EQ(w.control("?PreNote").use->get().as_int(), 0); }).type("?PRDD:BankName", "Second Bank").press("?OK");
    EXPECT_EQ(run(ChangeRecord), RequestCompleted);
    ASSERT_TRUE(stored_row());
    EXPECT_EQ(PRDD.PreNoteStatus, 1);
  }
  {
    BoxDriver s;
    s.tick("?PreNote", true).press("?OK");
    EXPECT_EQ(run(ChangeRecord), RequestCompleted);
    ASSERT_TRUE(stored_row());
    EXPECT_EQ(PRDD.PreNoteStatus, 0);
  }
  {
    BoxDriver s;
    s.then([](Window& w) { EXPECT_EQ(w.control("?PreNote").use->get().as_int(), 1); }).tick("?PreNote", false).press("?OK");
    EXPECT_EQ(run(ChangeRecord), RequestCompleted);
    ASSERT_TRUE(stored_row());
    EXPECT_EQ(PRDD.PreNoteStatus, 1);
  }
}

TEST_F(BankData, NumbersAreMaskedExceptWhileEditedAndABadStoredSumIsKept) {
  add_row("123456789", "0009876543", 1);  // a check sum that is not a multiple of 10
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.control("?PRDD:Routing").shown(), "*****6789");
     EXPECT_EQ(w.control("?PRDD:Account").shown(), "******6543");
   })
      .focus("?PRDD:Account")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?PRDD:Account").shown(), "0009876543");
        EXPECT_EQ(w.control("?PRDD:Routing").shown(), "*****6789");
      })
      .focus("?PRDD:BankName")
      .then([](Window& w) { EXPECT_EQ(w.control("?PRDD:Account").shown(), "******6543"); })
      .type("?PRDD:BankName", "Other Bank")
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  s.verify_done();
  EXPECT_TRUE(s.boxes.empty());
  ASSERT_TRUE(stored_row());
  EXPECT_EQ(PRDD.Routing, "123456789");
  EXPECT_EQ(PRDD.Account, "0009876543");
  EXPECT_EQ(PRDD.BankName, "Other Bank");
}

TEST_F(BankData, AChangeLeavesAMaskedNoteOnTheVendor) {
  add_row("123456780", "0009876543", 1);
  BoxDriver s;
  s.type("?PRDD:Account", "0001112222").press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  NOTES.clear();
  NOTE.VendorID = 1042;
  ASSERT_EQ(NOTES.set(NOTES.KeyVendorID, NOTES.KeyVendorID), 0);
  ASSERT_EQ(NOTES.next(), 0);
  EXPECT_EQ(NOTE.VendorID, 1042u);
  EXPECT_EQ(NOTE.Heading, "Changes to Vendor");
  const std::string text = NOTE.Note.str();
  EXPECT_NE(text.find("> Account Number changed from ******6543 to ******2222"), std::string::npos) << text;
  EXPECT_EQ(text.find("0001112222"), std::string::npos);
  EXPECT_EQ(text.find("Bank Name"), std::string::npos);
}

TEST_F(BankData, AutoEntryRemembersBankNameAndRoutingButNotTheAccount) {
  GLO::EasyAutoEntry = 1;
  klvap::ToggleEasyAutoEntryAP();
  BoxDriver s;
  s.type("?PRDD:BankName", "First Bank")
      .type("?PRDD:Routing", "123456780")
      .type("?PRDD:Account", "000123456")
      .press("?OK");
  PRDDEP.clear();
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  auto& aid = klvap::EasyAutoEntry();
  EXPECT_EQ(aid.Suggestions("UpdatePRDDepVendor", "?PRDD:BankName", "F"), std::vector<std::string>{"First Bank"});
  EXPECT_EQ(aid.Suggestions("UpdatePRDDepVendor", "?PRDD:Routing", "1"), std::vector<std::string>{"123456780"});
  EXPECT_TRUE(aid.Suggestions("UpdatePRDDepVendor", "?PRDD:Account", "").empty());
  GLO::EasyAutoEntry = 0;
  klvap::ToggleEasyAutoEntryAP();
  aid.INITGLOBALS("EasyAutoEntry.tps");
}

TEST_F(BankData, WithoutTheRightAChangeOpensToViewAndAnInsertIsRefused) {
  USERID = "CLK";
  add_row("123456780", "555", 1);
  {
    BoxDriver s;
    s.then([](Window& w) {
       EXPECT_TRUE(w.control("?PRDD:BankName").read_only);
       EXPECT_TRUE(w.control("?PRDD:Routing").read_only);
       EXPECT_TRUE(w.control("?PRDD:Account").read_only);
     }).press("?OK");
    EXPECT_EQ(run(ChangeRecord), RequestCancelled);
    s.verify_done();
  }
  {
    BoxDriver s;
    s.answer("&OK", "You do not have the rights to change vendors.");
    PRDDEP.clear();
    EXPECT_EQ(run(InsertRecord), RequestCancelled);
    s.verify_done();
  }
  NOTES.clear();
  EXPECT_EQ(NOTES.records(), 0);
}

}  // namespace

}  // namespace vendors_UpdatePRDDepVendor_test

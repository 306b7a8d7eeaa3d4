// The batch form: priming a new batch, the cost types by the company's names, the
// security lock and its override by the system password, and the activity lines.
#include "klvap/invoices/UpdateAPBatch.hpp"

#include <regex>

#include "batch_fixture.hpp"
#include "klvdata/company.hpp"
#include "support/held_station.hpp"
#include "klvdata/files/CONTROL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_UpdateAPBatch_test {
using namespace ::batch_test;

namespace batch_test {
namespace {

class UpdateAPBatchTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    SYSTEMS.clear();
    SYSTEMS.set();
    if (SYSTEMS.next() != 0) {
      SYSTEMS.clear();
      ASSERT_EQ(SYSTEMS.add(), 0);
    }
  }
  static void name_cost_types(const char* labor, const char* equipment) {
    SYSTEMS.clear();
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.CostTypeName[0] = labor;
    SYS.CostTypeName[3] = equipment;
    ASSERT_EQ(SYSTEMS.put(), 0);
  }
};

TEST_F(UpdateAPBatchTest, ANewBatchIsPrimedOpenToAllAndSavedWithItsLogLine) {
  add_batch(11, "Existing");
  name_cost_types("Wages", "Equipment");
  GLO::LogUserActivity = 2;
  ScriptDriver script;
  script.expect_window("Adding a Batch")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?LOC:SECURE").shown(), "Allow access to other users");
        EXPECT_EQ(clip(APB.DEFAULTINVOICETYPE), "T");
        EXPECT_EQ(w.control("?APB:DEFAULTDETAILTYPE").shown(), "Job");
        for (const char* c : {"?APB:WARNPREPAID", "?APB:WARNOVERBUDGET", "?APB:REINSERT", "?APB:FILTERCOSTCODES"})
          EXPECT_TRUE(w.control(c).checked) << c;
        EXPECT_FALSE(w.control("?APB:REPEATING").checked);
        auto& types = w.control("?COSTTYPELIST");
        EXPECT_EQ(types.selected, 0);
        ASSERT_EQ(types.choice_count(), 6);
        EXPECT_EQ(types.choice_text(1), "Wages (L)");
        EXPECT_EQ(types.choice_text(2), "Material");
        EXPECT_EQ(types.choice_text(4), "Equipment");
        EXPECT_EQ(types.choice_text(6), "Burden");
        EXPECT_TRUE(w.control("?OVERRIDE").hidden);
        EXPECT_TRUE(w.control("?SETTINGS").enabled());
      })
      .type("?APB:Description", "Weekly bills")
      .choose("?COSTTYPELIST", 2)
      .choose("?LOC:SECURE", "Hide from other users")
      .press("?OK");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPBatch();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  ASSERT_TRUE(read_batch(12));
  EXPECT_EQ(clip(APB.UserID), "ADM");
  EXPECT_EQ(clip(APB.DefaultCostType), "M");
  EXPECT_EQ(APB.SECURE, 2);
  EXPECT_EQ(APB.SortID, 12u);  // its own place, at the end of the arranged order
  EXPECT_EQ(userlog(), (std::vector<std::string>{"Added invoice batch (12) Weekly bills"}));
}

// Tab from the batch number goes to the description, as a clerk adding a batch types
// them, and on to the owner and the security; what is typed after the number is the
// description, the owner stays the user who added the batch.
TEST_F(UpdateAPBatchTest, TabFromTheBatchNumberGoesToTheDescriptionNotTheOwner) {
  std::vector<std::string> visited;
  ScriptDriver script;
  script.focus("?APB:BATCHID");
  for (int i = 0; i < 3; ++i)
    script.key(klv::ui::Key::Tab).then([&visited](Window& w) { visited.push_back(w.focus()->equate()); });
  script.type("?APB:Description", "Weekly bills").press("?OK");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPBatch();
  script.verify_done();
  EXPECT_EQ(visited, (std::vector<std::string>{"?APB:Description", "?APB:UserID", "?LOC:SECURE"}));
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  ASSERT_TRUE(read_batch(1));
  EXPECT_EQ(clip(APB.UserID), "ADM");
  EXPECT_EQ(clip(APB.Description), "Weekly bills");
}

TEST_F(UpdateAPBatchTest, EachNewBatchTakesTheNextPlaceAfterTheHighestSortID) {
  add_batch(3, "Moved to the end", "ADM", 0, 40);
  add_batch(4, "First", "ADM", 0, 1);
  for (const char* d : {"One", "Two"}) {
    ScriptDriver script;
    script.type("?APB:Description", d).press("?OK");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdateAPBatch();
    script.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted) << d;
  }
  ASSERT_TRUE(read_batch(5));
  EXPECT_EQ(APB.SortID, 41u);
  ASSERT_TRUE(read_batch(6));
  EXPECT_EQ(APB.SortID, 42u);
}

TEST_F(UpdateAPBatchTest, ACompanyWithoutJobCostGetsGLAccountLinesAndNoJobSettings) {
  GENERIC = 1;
  ScriptDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(w.control("?APB:DEFAULTDETAILTYPE").shown(), "G/L Account");
        EXPECT_FALSE(w.control("?JOBGROUP").visible());
      })
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPBatch();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  EXPECT_EQ(APBATCH.records(), 0);
}

TEST_F(UpdateAPBatchTest, AChangeWritesItsLineOnlyWhenSomethingChangedAndABatchWithInvoicesKeepsItsNumber) {
  add_batch(7, "Monthly");
  add_batch(8, "Empty");
  add_invoice(70, 7);
  GLO::LogUserActivity = 2;
  for (unsigned b : {7u, 8u}) {
    ScriptDriver script;
    script.expect_window("Changing a Batch")
        .then([b](Window& w) { EXPECT_EQ(w.control("?APB:BATCHID").disabled, b == 7) << b; })
        .press("?OK");
    ASSERT_TRUE(read_batch(b));
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPBatch();
    script.verify_done();
  }
  EXPECT_TRUE(userlog().empty());
  ScriptDriver script;
  script.type("?APB:Description", "Monthly rent").press("?OK");
  ASSERT_TRUE(read_batch(7));
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPBatch();
  script.verify_done();
  EXPECT_EQ(userlog(), (std::vector<std::string>{"Changed invoice batch (7) Monthly rent"}));
}

// Another station posts the batch (its row goes) while the batch's form is open here: OK
// tells so in a sentence under a title, with what became of the change and what to do, no
// code; nothing is written.
TEST_F(UpdateAPBatchTest, ABatchPostedAtAnotherStationWhileItsFormWasOpenIsToldInWords) {
  add_batch(7, "Monthly");
  // Station B opens the company on its own (started while this one has it closed, so that it
  // holds no connection of this one's) and waits for the word to post the batch.
  klvdata::close_company();
  klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this](const klv_test::StationPipes& pipes) {
    klvdata::open_company(root / "co");
    pipes.Say('r');
    pipes.WaitGo();
    APBATCH.clear();
    APB.BatchID = 7;
    const int status = APBATCH.get(APBATCH.KeyBatchID) != 0 ? 2 : APBATCH.remove() != 0 ? 3 : 0;
    pipes.Say('d');
    klvdata::close_company();
    return status;
  });
  klvdata::open_company(root / "co");
  ASSERT_EQ(b.Next(), 'r');
  ScriptDriver script;
  script.expect_window("Changing a Batch")
      .then([&b](Window&) {
        b.Go();
        EXPECT_EQ(b.Next(), 'd') << "station B did not post the batch";
      })
      .type("?APB:Description", "Monthly rent")
      .press("?OK")
      .answer("&OK", "Another station posted or deleted this record while it was open here.")
      .press("?Cancel");
  ASSERT_TRUE(read_batch(7));
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPBatch();
  script.verify_done();
  EXPECT_EQ(b.End(), 0);
  ASSERT_FALSE(script.messages().empty());
  const klv::ui::MessageBox& box = script.messages()[0];
  EXPECT_NE(box.title.find_first_not_of(' '), std::string::npos);
  EXPECT_FALSE(std::regex_search(box.text, std::regex(R"(\(\d+\))"))) << box.text;
  EXPECT_NE(box.text.find("were not saved"), std::string::npos) << box.text;
  EXPECT_EQ(APBATCH.records(), 0);
}

TEST_F(UpdateAPBatchTest, AnotherUsersSecuredBatchIsLockedUntilTheSystemPasswordIsGiven) {
  ASSERT_EQ(klvap::SetSystemPassword("Open Sesame", klvdata::MinPasswordIterations), 0);
  CONTROL.clear();
  CONTROL.set();
  ASSERT_EQ(CONTROL.next(), 0);
  EXPECT_EQ(clip(CTRL.SystemPassword), "");  // only the hash is kept
  EXPECT_EQ(clip(CTRL.SystemPasswordHash).size(), 64u);
  add_batch(3, "Clerk's", "CLK", 1);
  const char* wrong = "Please enter the correct System Password.";
  ScriptDriver script;
  script
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?SETTINGS").enabled());
        EXPECT_FALSE(w.control("?OVERRIDE").hidden);
      })
      .press("?OVERRIDE")
      // Accepting the entry presses Go.
      .type("?ENTEREDPASSWORD", "open")
      .answer("OK", wrong)
      // Another letter case unlocks; the password is taken as 20 characters.
      .type("?ENTEREDPASSWORD", "open sesame")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?SETTINGS").enabled());
        EXPECT_TRUE(w.control("?OVERRIDE").hidden);
        EXPECT_TRUE(w.control("?GO").hidden);
      })
      .press("?Cancel");
  ASSERT_TRUE(read_batch(3));
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPBatch();
  script.verify_done();
  // Every try is logged, whatever the activity setting.
  EXPECT_EQ(userlog(), (std::vector<std::string>{"Wrong system password for invoice batch (3)",
                                                 "System password unlocked invoice batch (3)"}));
  // The owner is never locked.
  USERID = "CLK";
  ScriptDriver owner;
  owner.then([](Window& w) { EXPECT_TRUE(w.control("?SETTINGS").enabled()); }).press("?Cancel");
  ASSERT_TRUE(read_batch(3));
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPBatch();
  owner.verify_done();
}

TEST_F(UpdateAPBatchTest, FiveWrongPasswordsEndTheOverrideForThisOpening) {
  ASSERT_EQ(klvap::SetSystemPassword("Open Sesame", klvdata::MinPasswordIterations), 0);
  add_batch(3, "Clerk's", "CLK", 2);
  const char* wrong = "Please enter the correct System Password.";
  ScriptDriver script;
  script.press("?OVERRIDE");
  for (int i = 0; i < klvap::SystemPasswordTries; ++i) script.type("?ENTEREDPASSWORD", "guess").answer("OK", wrong);
  script
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?ENTEREDPASSWORD").hidden);
        EXPECT_TRUE(w.control("?GO").hidden);
        EXPECT_TRUE(w.control("?OVERRIDE").hidden);
        EXPECT_FALSE(w.control("?SETTINGS").enabled());
      })
      .press("?Cancel");
  ASSERT_TRUE(read_batch(3));
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPBatch();
  script.verify_done();
  EXPECT_EQ(userlog().size(), 5u);
  // Without a password kept nothing matches.
  EXPECT_TRUE(klvap::SystemPasswordMatches("OPEN SESAME"));
  EXPECT_FALSE(klvap::SystemPasswordMatches(""));
}

TEST_F(UpdateAPBatchTest, AnAccountNotInTheChartOpensTheSelectorAndCancellingItKeepsTheFocus) {
  for (auto [account, type] : {std::pair{"1010", "B"}, {"1020", "B"}, {"2100", "V"}}) {
    GLMASTER.clear();
    GLM.Account = account;
    GLM.AccountType = type;
    ASSERT_EQ(GLMASTER.add(), 0);
  }
  ScriptDriver script;
  script.type("?APB:CheckingAccount", "1010")  // in the chart: taken as typed, no selector
      .type("?APB:CreditCardAccount", "9999")
      .expect_window("Select an Account")
      .then([](Window& w) {
        EXPECT_EQ(clip(REPORTFILTER), "CreditCardsOnly");
        EXPECT_EQ(w.control("?List").row_count(), 1);  // credit card accounts only
      })
      .press("?Close")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APB:CreditCardAccount"); })
      .press("?LookupChecking")
      .expect_window("Select an Account")
      .select_row("?List", 2)
      .press("?Select")
      .type("?APB:CreditCardAccount", "")
      .press("?OK");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPBatch();
  script.verify_done();
  ASSERT_EQ(GLOBALRESPONSE, RequestCompleted);
  APBATCH.clear();
  APBATCH.set(APBATCH.KeyBatchID);
  ASSERT_EQ(APBATCH.next(), 0);
  EXPECT_EQ(clip(APB.CheckingAccount), "1020");
  EXPECT_EQ(clip(APB.CreditCardAccount), "");
}

TEST(CostTypeCaption, TheStandardWordAloneOrTheOwnNameWithTheCode) {
  struct Case {
    const char* standard;
    const char* own;
    char code;
    const char* shown;
  };
  for (const Case& c : {Case{"Labor", "Wages", 'L', "Wages (L)"}, Case{"Equipment", "Rentals", 'E', "Rentals (E)"},
                        Case{"Material", "Material", 'M', "Material"}, Case{"Burden", "", 'B', "Burden"},
                        Case{"General", "General   ", 'G', "General"}})
    EXPECT_EQ(klvap::CostTypeCaption(c.standard, c.own, c.code), c.shown) << c.own;
}

}  // namespace
}  // namespace batch_test

}  // namespace invoices_UpdateAPBatch_test

// Update forms driven through the script driver: requests, priming, the accept-all pass,
// save errors, confirm cancel, batch insert and the field history.
#include <string>
#include <vector>

#include "abc_schema.hpp"
#include "platform/abc/form.hpp"
#include "platform/ui/script_driver.hpp"

namespace abctest {
namespace {

using klv::abc::InsertMode;
using klv::abc::Level;
using klv::ui::ControlKind;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;
namespace Msg = klv::abc::Msg;

// A vendor form: the name is required; a code "BAD" is refused by the code's handler;
// the name's handler stays out of the accept-all pass.
struct VendorForm : klv::abc::WindowManager {
  // The request is only kept here; Init copies it into Request before it calls the base class.
  explicit VendorForm(int request, klv::abc::ErrorClass& e) : request_in(request) { Errors = &e; }
  Window w{"Update Vendor"};
  int request_in;
  // Handlers add a line for each call, and the tests compare the whole list to check order as well
  // as number. The suffix "(all)" marks a call made during the accept-all pass.
  std::vector<std::string> log;
  std::vector<std::string> resets;
  bool view_only = false;
  bool lookup_called = false;

  // The order matters: controls are bound and the update file and history fields declared, then
  // the files are opened, the record is primed or read, and only then the window opens. Subclasses
  // in the tests set options before calling this, when priming must see them, or change controls
  // after it, when the controls exist.
  Level Init() override {
    Request = request_in;
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    auto& id = w.add(ControlKind::Entry, "?FV:VendorID").bind(ref(FV.VendorID));
    id.read_only = true;
    w.add(ControlKind::Entry, "?FV:VendorName").bind(ref(FV.VendorName)).set_required();
    w.add(ControlKind::Entry, "?FV:Code").bind(ref(FV.Code));
    w.add(ControlKind::Check, "?FV:Active", "Active").bind(ref(FV.Active));
    w.add(ControlKind::Button, "?Lookup", "...");
    w.add(ControlKind::Button, "?Save", "&Save");
    w.add(ControlKind::Button, "?OK", "&OK");
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    ProcedureName = "UpdateFVendor";
    AddUpdateFile(FVENDOR);
    OkControl = "?OK";
    CancelControl = "?Cancel";
    HistoryKey = Key::ctrl(Key::Grave);
    AddHistoryFile(FVENDOR);
    AddHistoryField("?FV:VendorName", "VendorName");
    AddHistoryField("?FV:Code", "Code");
    // Run(1, ...) in TakeAccepted leads here. The flag tells a lookup that really ran from one
    // that was answered without calling the procedure.
    SetProcedure(1, [this](int) {
      lookup_called = true;
      return static_cast<int>(klv::ui::RequestCompleted);
    });
    // Each reset is noted with whether it was forced and whether the pass was still running, so a
    // reset that should have waited for the end of the pass would show up as "(all)".
    AddResetHook([this](bool force) { resets.push_back(std::string(force ? "forced" : "plain") + (AcceptAll ? " (all)" : "")); });
    Relate::FVENDOR.Open();
    if (Request == klv::ui::ViewRecord || view_only) SetViewOnly();
    // When priming does not return Benign, Init ends before Open, so the window never appears.
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    Open();
    return Level::Benign;
  }
  // The number has been taken by the time this runs, so the log line shows which one the new
  // record got, such as "prime 2" after one existing vendor. It runs again for every further
  // record a batch insert primes.
  void PrimeFields() override {
    FV.Active = 1;
    log.push_back("prime " + std::to_string(FV.VendorID));
    WindowManager::PrimeFields();
  }
  // The form's own handling comes first and the base class last. Returning Notify without reaching
  // the base call refuses the value, and during the accept-all pass that also stops the save.
  Level TakeAccepted() override {
    const std::string f(window->field());
    const std::string pass = AcceptAll ? " (all)" : "";
    if (f == "?FV:VendorName") {
      // The base class is still called, so its own handling of the field, and with it the required
      // check, is not lost in the pass.
      if (AcceptAll) return WindowManager::TakeAccepted();  // a lookup that stays out of the pass
      log.push_back("name");
    }
    if (f == "?FV:Code") {
      log.push_back("code" + pass);
      Reset(true);  // during the pass only counted
      if (FV.Code == "BAD") {
        // The focus is put on the refused field before returning, so the user lands where the
        // correction is needed.
        window->select("?FV:Code");
        return Level::Notify;
      }
    }
    if (f == "?Lookup") log.push_back("lookup " + std::to_string(Run(1, klv::ui::SelectRecord)));
    if (f == "?Save") log.push_back(SaveWithoutClosing() == Level::Benign ? "saved" : "not saved");
    return WindowManager::TakeAccepted();
  }
  Level Kill() override {
    // This balances the Open in Init.
    Relate::FVENDOR.Close();
    return WindowManager::Kill();
  }
};

std::string focus_of(Window& w) { return w.focus() ? w.focus()->equate() : std::string(); }

class FormTest : public AbcTest {
 protected:
  void SetUp() override {
    AbcTest::SetUp();
    // Messages now go to the script, which has to answer them in the order they appear.
    errors.Silent = false;
  }
  void TearDown() override {
    // The batch test turns primed rows on at the shared manager, so it is turned off here for the
    // tests that follow.
    Access::FVENDOR.SetPrimedRow(false);
    AbcTest::TearDown();
  }
  // The search runs through the alias buffer and leaves FV alone. On a match it stops at once, so
  // FVA holds the found row and callers check its other fields straight afterwards.
  bool vendor_named(const std::string& name) {
    FVENDORALIAS.clear();
    FVENDORALIAS.set(FVENDORALIAS.KeyVendorID);
    while (FVENDORALIAS.next() == 0)
      if (clip(FVA.VendorName) == name) return true;
    return false;
  }
};

TEST_F(FormTest, InsertPrimesTheNewRecordAndSavesItOnOk) {
  vendor("Acme", "ACME");
  ScriptDriver script;
  script.then([](Window& w) {
          // Acme has number 1, so the new record shows 2 before anything is typed. The ticked box
          // comes from PrimeFields.
          EXPECT_EQ(w.control("?FV:VendorID").shown(), "2");
          EXPECT_TRUE(w.control("?FV:Active").checked);
        })
      .type("?FV:VendorName", "Bolt")
      .type("?FV:Code", "BOLT")
      .press("?OK");
  // The script is filled before the form exists and is played while Run is going.
  VendorForm form(klv::ui::InsertRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
  script.verify_done();
  EXPECT_EQ(rows(FVENDOR), 2);
  ASSERT_TRUE(vendor_named("Bolt"));
  EXPECT_EQ(FVA.VendorID, 2u);
  EXPECT_EQ(FVA.Active, 1);
  // The code was accepted when typed and once more in the pass; the name's handler kept
  // out of the pass.
  EXPECT_EQ(form.log, (std::vector<std::string>{"prime 2", "name", "code", "code (all)"}));
  // The code's reset ran when typed; in the pass it waited for the pass to end.
  EXPECT_EQ(form.resets, (std::vector<std::string>{"forced", "forced"}));
}

// The name comes before the code in the window, so the first pass stops there and logs no "code
// (all)". Typing the name then logs "name", and only the second OK gets as far as the code.
TEST_F(FormTest, ABlankRequiredFieldStopsTheSaveAndTakesTheFocus) {
  ScriptDriver script;
  script.type("?FV:Code", "BOLT")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(focus_of(w), "?FV:VendorName"); })
      .then([](Window&) { EXPECT_EQ(rows(FVENDOR), 0); })
      .type("?FV:VendorName", "Bolt")
      .press("?OK");
  VendorForm form(klv::ui::InsertRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
  script.verify_done();
  EXPECT_TRUE(vendor_named("Bolt"));
  // The first pass stopped at the name, before the code was accepted again.
  EXPECT_EQ(form.log, (std::vector<std::string>{"prime 1", "code", "name", "code (all)"}));
}

TEST_F(FormTest, AHiddenRequiredControlIsNotInThePass) {
  struct Hiding : VendorForm {
    using VendorForm::VendorForm;
    Level Init() override {
      const Level l = VendorForm::Init();
      // The control is hidden after the base Init has bound it and opened the window. It stays
      // required and blank, so the save can only succeed if the pass skips hidden controls.
      if (l == Level::Benign) w.control("?FV:VendorName").hidden = true;  // required, blank
      return l;
    }
  };
  ScriptDriver script;
  script.press("?OK");
  Hiding form(klv::ui::InsertRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
  script.verify_done();
  EXPECT_EQ(rows(FVENDOR), 1);
  EXPECT_EQ(form.log, (std::vector<std::string>{"prime 1", "code (all)"}));
}


// OK's before-stage sets the fields of a disabled entry, a disabled check box and an entry
// in a disabled group; the completion takes the enabled controls into the record but leaves
// those three as the procedure set them (their screens still show the values as loaded).
TEST_F(FormTest, TheCompletionKeepsWhatTheProcedureSetInDisabledControls) {
  struct Setting : VendorForm {
    using VendorForm::VendorForm;
    Level Init() override {
      const Level l = VendorForm::Init();
      if (l != Level::Benign) return l;
      w.control("?FV:Code").disabled = true;
      w.control("?FV:Active").disabled = true;
      w.add(ControlKind::Group, "?Limits").disabled = true;
      // This entry is not disabled itself; only its group is. It covers the case where the state
      // has to be taken from the parent.
      w.add(ControlKind::Entry, "?FV:CreditLimit", "", "?Limits").bind(ref(FV.CreditLimit)).pict("@n-14.2");
      // The screen is refreshed here so that the controls show the values as loaded, which differ
      // from those set later at OK.
      w.display();
      return l;
    }
    Level TakeAccepted() override {
      // The condition on AcceptAll limits this to the acceptance of OK itself, before the pass
      // begins, so the pass that follows could overwrite these values if it took in disabled
      // controls.
      if (window->field() == "?OK" && !AcceptAll) {
        FV.Code = "SET";
        FV.Active = 0;
        FV.CreditLimit = 250;
      }
      return VendorForm::TakeAccepted();
    }
  };
  const auto id = vendor("Acme", "ACME");
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_EQ(w.control("?FV:Code").shown(), "ACME"); })
      .type("?FV:VendorName", "Acme Supply")
      .press("?OK");
  FVENDOR.clear();
  FV.VendorID = id;
  Setting form(klv::ui::ChangeRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(vendor_named("Acme Supply"));
  EXPECT_EQ(clip(FVA.Code), "SET");
  EXPECT_EQ(FVA.Active, 0);
  // The amount is held in hundredths: 250 gives 25000 units.
  EXPECT_EQ(FVA.CreditLimit.units(), 25000);
}
TEST_F(FormTest, OkOnAnUnchangedRecordWritesNothing) {
  const auto id = vendor("Acme", "ACME");
  ScriptDriver script;
  // The row is changed on file after the form has read it. If OK wrote the untouched record
  // anyway, it would either meet the changed-record error, for which the script has no answer, or
  // put the old name back.
  script
      .then([id](Window&) {
        FVA.VendorID = id;
        ASSERT_EQ(FVENDORALIAS.get(FVENDORALIAS.KeyVendorID), 0);
        FVA.VendorName = "Acme Supply";
        ASSERT_EQ(FVENDORALIAS.put(), 0);
      })
      .press("?OK");
  FVENDOR.clear();
  FV.VendorID = id;
  VendorForm form(klv::ui::ChangeRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
  script.verify_done();
  EXPECT_TRUE(vendor_named("Acme Supply")) << "the other station's change stands";
}

// The first save is refused for the duplicate code and leaves the form an insert, so the second
// save adds row 2. From then on the form must update that row: if it were still inserting, OK
// would fail on the duplicate or add a third row.
TEST_F(FormTest, SavingWithoutClosingTurnsAnInsertIntoAChange) {
  vendor("Acme", "ACME");
  ScriptDriver script;
  script.type("?FV:VendorName", "Bolt")
      .type("?FV:Code", "ACME")
      .press("?Save")
      .answer("&OK", "duplicate entry")
      .type("?FV:Code", "BOLT")
      .press("?Save")
      .then([](Window& w) { EXPECT_TRUE(w.is_open()); })
      .type("?FV:VendorName", "Bolt Supply")
      .press("?OK");
  VendorForm form(klv::ui::InsertRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
  script.verify_done();
  EXPECT_EQ(rows(FVENDOR), 2);
  ASSERT_TRUE(vendor_named("Bolt Supply"));
  EXPECT_EQ(FVA.Code, "BOLT");
  EXPECT_EQ(form.Request, klv::ui::ChangeRecord);
}

TEST_F(FormTest, AHandlerRefusingInThePassKeepsTheFormOpen) {
  // The bad code is already on file and the user never touches it, so only the accept-all pass can
  // bring it to the handler.
  const auto id = vendor("Acme", "BAD");
  ScriptDriver script;
  script.press("?OK")
      .then([](Window& w) { EXPECT_EQ(focus_of(w), "?FV:Code"); })
      .type("?FV:Code", "GOOD")
      .press("?OK");
  FVENDOR.clear();
  FV.VendorID = id;
  VendorForm form(klv::ui::ChangeRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(vendor_named("Acme"));
  EXPECT_EQ(FVA.Code, "GOOD");
}

// Two failures follow each other in one form. BOLT belongs to the second vendor and is refused as
// a duplicate. Then ACME2 is typed, but the row has changed on file, so the form shows the file's
// values and the code goes back to ACME. The history key brings ACME2 back, and the last OK saves
// it together with the other station's name.
TEST_F(FormTest, ASaveErrorIsReportedAndTheFormStaysOpen) {
  const auto id = vendor("Acme", "ACME");
  vendor("Bolt", "BOLT");
  ScriptDriver script;
  // A duplicate code, then a row changed by another station.
  script.type("?FV:Code", "BOLT")
      .press("?OK")
      .answer("&OK", "duplicate entry for the key:FV:KeyCode")
      .type("?FV:Code", "ACME2")
      .then([id](Window&) {
        FVA.VendorID = id;
        ASSERT_EQ(FVENDORALIAS.get(FVENDORALIAS.KeyVendorID), 0);
        FVA.VendorName = "Acme Supply";
        ASSERT_EQ(FVENDORALIAS.put(), 0);
      })
      .press("?OK")
      .answer("&OK", "This record was changed by another station. Those changes will now be displayed. To put back "
                     "what you had typed in a field, press Ctrl+` in that field.")
      .then([](Window& w) {
        // The other station's changes are shown; the history key recalls the user's own.
        EXPECT_EQ(w.control("?FV:VendorName").shown(), "Acme Supply");
        EXPECT_EQ(w.control("?FV:Code").shown(), "ACME");
      })
      .focus("?FV:Code")
      .key(Key::ctrl(Key::Grave))
      .then([](Window& w) { EXPECT_EQ(w.control("?FV:Code").shown(), "ACME2"); })
      .press("?OK");
  FVENDOR.clear();
  FV.VendorID = id;
  VendorForm form(klv::ui::ChangeRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(vendor_named("Acme Supply"));
  EXPECT_EQ(FVA.Code, "ACME2");
}

TEST_F(FormTest, CancelAsksOnlyAfterAChangeWhenConfirmCancelIsSet) {
  const auto id = vendor("Acme", "ACME");
  struct Confirming : VendorForm {
    using VendorForm::VendorForm;
    Level Init() override {
      // The option is set before the base Init, so it is in force when the window opens.
      ConfirmCancel = true;
      return VendorForm::Init();
    }
  };
  {
    ScriptDriver script;
    script.press("?Cancel");  // nothing changed: no question
    FVENDOR.clear();
    FV.VendorID = id;
    Confirming form(klv::ui::ChangeRecord, errors);
    EXPECT_EQ(form.Run(), klv::ui::RequestCancelled);
    script.verify_done();
  }
  {
    ScriptDriver script;
    // The first answer keeps the form open with the change still in it, so closing the window has
    // to ask again; only the second answer ends the form.
    script.type("?FV:VendorName", "Changed")
        .press("?Cancel")
        .answer("&No", "Are you sure you want to cancel?")
        .then([](Window& w) { EXPECT_TRUE(w.is_open()); })
        .close_window()  // Esc or the close box asks the same
        .answer("&Yes", "Are you sure you want to cancel?");
    FVENDOR.clear();
    FV.VendorID = id;
    Confirming form(klv::ui::ChangeRecord, errors);
    EXPECT_EQ(form.Run(), klv::ui::RequestCancelled);
    script.verify_done();
    // The answers above check only the text of the question, so its title is looked for in the
    // transcript.
    EXPECT_NE(script.transcript_text().find("\"Update Cancelled\""), std::string::npos) << script.transcript_text();
  }
  EXPECT_TRUE(vendor_named("Acme"));
}

TEST_F(FormTest, DeleteRequestDeletesWithoutOpeningTheWindow) {
  const auto acme = vendor("Acme", "ACME");
  const auto bolt = vendor("Bolt", "BOLT");
  // This note refers to the second vendor, which makes its delete fail even after it is confirmed.
  note("BOLT", "keep");
  struct Case {
    ULong id;
    const char* answer;
    int response;
    bool gone;
  };
  // The order of the cases matters: the cancelled delete must leave Acme on file for the next case
  // to remove. The last case confirms too, but gets a second message about FNOTE, keeps its row
  // and returns as cancelled.
  for (const Case c : {Case{acme, "&Cancel", klv::ui::RequestCancelled, false},
                       Case{acme, "&OK", klv::ui::RequestCompleted, true},
                       Case{bolt, "&OK", klv::ui::RequestCancelled, false}}) {
    ScriptDriver script;
    script.answer(c.answer, "Press OK to confirm deletion of this record.");
    if (c.id == bolt) script.answer("&OK", "referenced from the file FNOTE");
    FVENDOR.clear();
    FV.VendorID = c.id;
    VendorForm form(klv::ui::DeleteRecord, errors);
    EXPECT_EQ(form.Run(), c.response);
    script.verify_done();
    // A window that opened would leave this word in the transcript.
    EXPECT_EQ(script.transcript_text().find("open \""), std::string::npos) << script.transcript_text();
    FVENDORALIAS.clear();
    FVA.VendorID = c.id;
    // A failed read through the alias means the row is gone, so the comparison covers both
    // outcomes.
    EXPECT_EQ(FVENDORALIAS.get(FVENDORALIAS.KeyVendorID) != 0, c.gone);
  }
}

TEST_F(FormTest, ViewModeSavesNothingAndCallsNoLookups) {
  const auto id = vendor("Acme", "ACME");
  ScriptDriver script;
  // OK does not end a form that is only viewed, so the script needs Cancel to finish, and the
  // typed name must not reach the file.
  script.type("?FV:VendorName", "Changed").press("?Lookup").press("?OK").press("?Cancel");
  FVENDOR.clear();
  FV.VendorID = id;
  VendorForm form(klv::ui::ViewRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCancelled);
  script.verify_done();
  EXPECT_FALSE(form.lookup_called);
  // The procedure would have returned RequestCompleted; Run gives back 2 without calling it.
  EXPECT_EQ(form.log.back(), "lookup 2");
  EXPECT_TRUE(vendor_named("Acme"));
}

TEST_F(FormTest, RefusedRequestsDoNotOpenTheWindow) {
  struct NoInserts : VendorForm {
    using VendorForm::VendorForm;
    Level Init() override {
      // This has to be set before the base Init, since the request is turned down while the form
      // is starting.
      InsertAllowed = false;
      return VendorForm::Init();
    }
  };
  ScriptDriver script;
  script.answer("&OK", "inserts are not allowed for this procedure");
  NoInserts form(klv::ui::InsertRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCancelled);
  script.verify_done();
  EXPECT_EQ(rows(FVENDOR), 0);
}

TEST_F(FormTest, BatchInsertStaysOpenAndACancelWithdrawsThePrimedRow) {
  struct Batch : VendorForm {
    using VendorForm::VendorForm;
    Level Init() override {
      InsertAction = InsertMode::Batch;
      // Primed rows must be on before the base Init, because the first record is primed there.
      Access::FVENDOR.SetPrimedRow(true);
      return VendorForm::Init();
    }
  };
  ScriptDriver script;
  script.then([](Window&) { EXPECT_EQ(rows(FVENDOR), 1) << "the primed row is on file"; })
      .type("?FV:VendorName", "First")
      .press("?OK")
      .then([](Window& w) {
        EXPECT_TRUE(w.is_open());
        EXPECT_EQ(w.control("?FV:VendorID").shown(), "2");
        EXPECT_EQ(w.control("?FV:VendorName").shown(), "");
      })
      .type("?FV:VendorName", "Second")
      .press("?OK")
      .press("?Cancel");
  Batch form(klv::ui::InsertRecord, errors);
  // The cancel comes while record 3 is primed. Records 1 and 2 were saved, so the form answers as
  // completed, and the withdrawn row leaves two on file, not three.
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted) << "records were added";
  script.verify_done();
  EXPECT_EQ(form.log, (std::vector<std::string>{"prime 1", "name", "code (all)", "prime 2", "name", "code (all)",
                                                "prime 3"}));
  EXPECT_EQ(rows(FVENDOR), 2);
  EXPECT_TRUE(vendor_named("First"));
  EXPECT_TRUE(vendor_named("Second"));
}

// The question comes after each save: Yes primes a fresh record in the same window, and No closes
// the form. Both records are saved by then, so the response is completed.
TEST_F(FormTest, AskedInsertOffersAnotherRecord) {
  struct Asking : VendorForm {
    using VendorForm::VendorForm;
    Level Init() override {
      InsertAction = InsertMode::Ask;
      return VendorForm::Init();
    }
  };
  ScriptDriver script;
  script.type("?FV:VendorName", "First")
      .press("?OK")
      .answer("&Yes", "Do you want to add another record?")
      .type("?FV:VendorName", "Second")
      .press("?OK")
      .answer("&No");
  Asking form(klv::ui::InsertRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
  script.verify_done();
  EXPECT_EQ(rows(FVENDOR), 2);
}

// The first form is gone before the second one starts, so the saved values must be kept somewhere
// that outlives the form. The second form is a new insert whose name is blank until the key is
// pressed.
TEST_F(FormTest, TheHistoryKeyRecallsTheLastSavedRecordsValue) {
  {
    ScriptDriver script;
    script.type("?FV:VendorName", "Acme Supply").type("?FV:Code", "ACME").press("?OK");
    VendorForm form(klv::ui::InsertRecord, errors);
    EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
    script.verify_done();
  }
  ScriptDriver script;
  script.focus("?FV:VendorName")
      .key(Key::ctrl(Key::Grave))
      .then([](Window& w) { EXPECT_EQ(w.control("?FV:VendorName").shown(), "Acme Supply"); })
      .focus("?FV:Active")  // leaving the name accepts it
      .type("?FV:Code", "ACME2")
      .press("?OK");
  VendorForm form(klv::ui::InsertRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
  script.verify_done();
  // The recalled name counts as typed: leaving the field runs its handler, which logs "name".
  EXPECT_EQ(form.log, (std::vector<std::string>{"prime 2", "name", "code", "code (all)"}));
  FVENDORALIAS.clear();
  // The first form saved vendor 1, so the record built from the recalled name is number 2.
  FVA.VendorID = 2;
  ASSERT_EQ(FVENDORALIAS.get(FVENDORALIAS.KeyVendorID), 0);
  EXPECT_EQ(FVA.VendorName, "Acme Supply");
  EXPECT_EQ(FVA.Code, "ACME2");
}

}  // namespace
}  // namespace abctest

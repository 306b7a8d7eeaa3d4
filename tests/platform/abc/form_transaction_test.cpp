// An update form's OK as one transaction: the save's steps and the record's write commit
// together or not at all; failures are reported after the rollback.
#include <string>
#include <vector>

#include "abc_schema.hpp"
#include "platform/abc/form.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"

namespace abctest {
namespace {

using klv::abc::Level;
using klv::ui::ControlKind;
using klv::ui::ScriptDriver;
using klv::ui::Window;

// A vendor form whose OK queues a note for the vendor as a save step; `step_fails` makes
// the step report a failure after writing.
struct NoteForm : klv::abc::WindowManager {
  NoteForm(int request, klv::abc::ErrorClass& e) : request_in(request) { Errors = &e; }
  Window w{"Update Vendor"};
  int request_in;
  bool step_fails = false;
  bool lock_held_at_report = false;

  Level Init() override {
    Request = request_in;
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    w.add(ControlKind::Entry, "?FV:VendorName").bind(ref(FV.VendorName));
    w.add(ControlKind::Entry, "?FV:Code").bind(ref(FV.Code));
    w.add(ControlKind::Button, "?OK", "&OK");
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    AddUpdateFile(FVENDOR);
    OkControl = "?OK";
    CancelControl = "?Cancel";
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    Open();
    return Level::Benign;
  }
  Level TakeAccepted() override {
    if (window->field() == "?OK" && !AcceptAll)
      AddSaveStep([this] {
        FNOTE.clear();
        FN.VendorCode = FV.Code;
        FN.Note = "written by the save";
        if (FNOTE.add() != 0) return FNOTE.error();
        return step_fails ? std::string("The note's second write failed") : std::string();
      });
    return WindowManager::TakeAccepted();
  }
};

class FormTransactionTest : public AbcTest {
 protected:
  void SetUp() override {
    AbcTest::SetUp();
    errors.Silent = false;
  }
};

TEST_F(FormTransactionTest, TheStepsAndTheRecordAreWrittenTogether) {
  ScriptDriver script;
  script.type("?FV:VendorName", "Bolt").type("?FV:Code", "BOLT").press("?OK");
  NoteForm form(klv::ui::InsertRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
  script.verify_done();
  EXPECT_EQ(rows(FVENDOR), 1);
  EXPECT_EQ(rows(FNOTE), 1);
  EXPECT_FALSE(klv::db::in_transaction());
}

TEST_F(FormTransactionTest, AFailedLastWriteLeavesNothingWritten) {
  // The record's own write (the last of the save) breaks the unique code; the note
  // written before it goes with it, and the message comes after the rollback.
  vendor("Acme", "ACME");
  ScriptDriver script;
  script.type("?FV:VendorName", "Bolt")
      .type("?FV:Code", "ACME")
      .press("?OK")
      .then([](Window&) {
        // While the message is shown: no transaction holds the database.
        EXPECT_FALSE(klv::db::in_transaction());
        EXPECT_EQ(rows(FNOTE), 0);
      })
      .answer("&OK", "duplicate entry")
      .then([](Window& w) { EXPECT_TRUE(w.is_open()); })
      .type("?FV:Code", "BOLT")
      .press("?OK");
  NoteForm form(klv::ui::InsertRecord, errors);
  EXPECT_EQ(form.Run(), klv::ui::RequestCompleted);
  script.verify_done();
  EXPECT_EQ(rows(FVENDOR), 2);
  EXPECT_EQ(rows(FNOTE), 1) << "only the note of the save that was made";
}

TEST_F(FormTransactionTest, AFailedStepKeepsTheRecordFromBeingWritten) {
  const auto id = vendor("Acme", "ACME");
  ScriptDriver script;
  script.type("?FV:VendorName", "Acme Supply")
      .press("?OK")
      .answer("&OK", "The note's second write failed")
      .press("?Cancel");
  FVENDOR.clear();
  FV.VendorID = id;
  NoteForm form(klv::ui::ChangeRecord, errors);
  form.step_fails = true;
  EXPECT_EQ(form.Run(), klv::ui::RequestCancelled);
  script.verify_done();
  EXPECT_EQ(rows(FNOTE), 0);
  FVA.VendorID = id;
  ASSERT_EQ(FVENDORALIAS.get(FVENDORALIAS.KeyVendorID), 0);
  EXPECT_EQ(clip(FVA.VendorName), "Acme");
}

}  // namespace
}  // namespace abctest

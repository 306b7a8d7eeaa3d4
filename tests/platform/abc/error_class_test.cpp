// The error manager: placeholders, levels, silent mode, messages through the driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

#include <unistd.h>

#include "platform/abc/error_class.hpp"
#include "platform/abc/ini_class.hpp"
#include "platform/db/backend.hpp"
#include "platform/db/errors.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/script_driver.hpp"

namespace {

using namespace klv::abc;
namespace Button = klv::ui::Button;
using klv::ui::MessageIcon;
using klv::ui::ScriptDriver;

TEST(ErrorClass, FillsInFileErrorKeyMessageAndProcedure) {
  ErrorClass e;
  e.Silent = true;
  e.AddError({900, "%Procedure: %Error on %File (code %ErrorCode) key:%Key says %Message.", "%File problem",
              MessageIcon::Exclamation, Button::Ok, Button::Ok, Level::Notify});
  EXPECT_EQ(e.SetProcedureName("UpdateAPVendor"), "");
  e.SetFile("APVENDOR");
  e.SetError(35, "Record Not Found (35)");
  e.SetKey("APV:KeyVendorID");
  EXPECT_EQ(e.ThrowMessage(900, "hello"), Level::Notify);
  const auto log = e.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].title, "APVENDOR problem");
  EXPECT_EQ(log[0].text,
            "UpdateAPVendor: Record Not Found (35) on APVENDOR (code 35) key:APV:KeyVendorID says hello.");
  // A procedure gives the previous name back when it ends.
  EXPECT_EQ(e.SetProcedureName("Inner"), "UpdateAPVendor");
  EXPECT_EQ(e.SetProcedureName("UpdateAPVendor"), "Inner");
}

TEST(ErrorClass, WithoutAnErrorOfItsOwnUsesTheDataLayersLastError) {
  ErrorClass e;
  e.Silent = true;
  klv::db::set_error(2);
  EXPECT_EQ(e.ErrorCode(), 2);
  EXPECT_EQ(e.SubstituteText(Msg::FileOpenFailed).substr(0, 6), "File (");
  e.SetFile("APLIMITS");
  EXPECT_EQ(e.SubstituteText(Msg::FileOpenFailed),
            "File (APLIMITS) could not be opened.  Error: " + klv::db::error_text(2) + ".");
  // Showing a message leaves the data layer's error as it was.
  e.ThrowFile(Msg::FileOpenFailed, "APLIMITS");
  EXPECT_EQ(klv::db::errorcode(), 2);
  klv::db::set_error(0);
}

TEST(ErrorClass, LevelsAndDefaultButtonsInSilentMode) {
  ErrorClass e;
  e.Silent = true;
  // A question answers its default: "Are you sure you want to cancel?" defaults to No.
  EXPECT_EQ(e.Throw(Msg::ConfirmCancel), Level::Cancel);
  EXPECT_EQ(e.Message(Msg::ConfirmCancel), Button::No);
  // "add another record?" defaults to Yes.
  EXPECT_EQ(e.Throw(Msg::AddAnother), Level::Benign);
  EXPECT_EQ(e.Message(Msg::AddAnother, Button::Ok | Button::Cancel), Button::Ok);
  // Unknown numbers still say something and answer Notify.
  EXPECT_EQ(e.Throw(4711), Level::Notify);
  EXPECT_EQ(e.log().back().text, "Unknown error 4711");
  // A catalogue entry can be replaced.
  e.AddError({Msg::ConfirmCancel, "Quit?", "Q", MessageIcon::Question, Button::Yes | Button::No, Button::Yes,
              Level::User});
  EXPECT_EQ(e.Throw(Msg::ConfirmCancel), Level::Benign);
  EXPECT_EQ(e.log().back().text, "Quit?");
  e.clear_log();
  EXPECT_TRUE(e.log().empty());
}

TEST(ErrorClass, ShowsThroughTheDriverAndAnswersByTheButtonPressed) {
  ErrorClass e;
  ScriptDriver script;
  script.answer("&Yes", "Are you sure you want to cancel?").answer("&No").answer("&OK", "key:FV:KeyCode");
  EXPECT_EQ(e.Throw(Msg::ConfirmCancel), Level::Benign);
  EXPECT_EQ(e.Throw(Msg::ConfirmCancel), Level::Cancel);
  e.SetKey("FV:KeyCode");
  EXPECT_EQ(e.Throw(Msg::DuplicateKey), Level::Notify);
  script.verify_done();
  const auto& t = script.transcript();
  ASSERT_FALSE(t.empty());
  EXPECT_NE(t[0].find("Update Cancelled"), std::string::npos) << t[0];
}

// A file error whose reason is a sentence of the data layer (the database server's, a
// damaged company file's) tells that sentence whole, then what could not be done, never
// naming the file, under a title of what happened; any other reason keeps the catalogue's
// words with its code and title.
TEST(ErrorClass, ASentenceOfTheDataLayerIsToldWholeWithWhatFailed) {
  struct Case {
    int code, driver_code;
    std::string driver_text;
    int id;
    std::string title, text;
  };
  const Case cases[] = {
      {90, 0, "The database server dbhost did not answer within 10 seconds.", Msg::FetchFailed,
       "Database Server Not Answering",
       "The database server dbhost did not answer within 10 seconds.|The record could not be read."},
      {90, 11, "database disk image is malformed", Msg::UpdateFailed, "Damaged Company Data",
       "The company's data is damaged and cannot be written safely. Close the program on every station and open the "
       "company again: it is checked as it opens, and the box then names the backup to put back.|The changes to "
       "the record were not saved."},
      {90, 0, "The connection to the database server dbhost was lost.", Msg::TransactionFailed,
       "Connection to the Database Server Lost",
       "The connection to the database server dbhost was lost.|The changes were not saved."},
      {35, 0, "", Msg::FetchFailed, "Record Retrieval Error",
       "Error: (Record Not Found (35)) attempting to access a record from the APBATCH file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ErrorClass e;
    e.Silent = true;
    klv::db::set_error(c.code, nullptr, c.driver_code, c.driver_text);
    e.ThrowFile(c.id, "APBATCH");
    ASSERT_EQ(e.log().size(), 1u);
    EXPECT_EQ(e.log()[0].title, c.title);
    EXPECT_EQ(e.log()[0].text, c.text);
  }
  klv::db::set_error(0);
}

TEST(INIClass, KeepsEntriesAndWindowPlaces) {
  char tmpl[] = "/tmp/klviniXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string file = std::string(tmpl) + "/klvap.INI";
  {
    INIClass ini(file);
    EXPECT_EQ(ini.Fetch("Brintacor Kelvora", "APVendorEntryWizard", "0"), "0");
    EXPECT_TRUE(ini.Update("Brintacor Kelvora", "APVendorEntryWizard", "1"));
    klv::ui::PositionStore& store = ini;
    store.store("UpdateAPVendor", klv::ui::Placement{10, 20, 300, 200, false});
  }
  INIClass ini(file);
  EXPECT_EQ(ini.Fetch("Brintacor Kelvora", "APVendorEntryWizard", "0"), "1");
  klv::ui::Placement p;
  EXPECT_TRUE(ini.Fetch("UpdateAPVendor", p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.height, 200);
  klv::ui::Placement none{1, 2, 3, 4, false};
  EXPECT_FALSE(ini.Fetch("NeverSaved", none));
  EXPECT_EQ(none.width, 3);
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
}

// A box told from a failure of the data layer, read whole: a title, the sentence and what
// became of the work; no engine code in brackets, no "Error: (" wrapping, nothing cut.
void ExpectToldWhole(const klv::ui::MessageBox& box, const std::string& sentence) {
  EXPECT_NE(box.title.find_first_not_of(' '), std::string::npos) << box.text;
  EXPECT_EQ(box.text.rfind(sentence, 0), 0u) << box.text;
  EXPECT_EQ(box.text.find("Error: ("), std::string::npos) << box.text;
  EXPECT_EQ(box.text.find("(373254)"), std::string::npos) << box.text;
  EXPECT_EQ(box.text.back(), '.') << box.text;
}

// The server's sentences reach the clerk as sentences, whichever way a caller wrapped the
// data layer's error: its own word after it (" Inserting APCPrint"), or a file error of
// the error manager; and a connection lost under a list of writes is one box, not one per
// write.
TEST(DataLayerWords, AServerFailureIsOneBoxInASentenceWithWhatBecameOfTheWork) {
  const std::string lost = "The connection to the database server dbhost port 5433 was lost.";
  // Longer than any cut the layer once made (150 characters): told whole.
  const std::string full = "The database server dbhost has reached its limit of connections (max_connections) and did "
                           "not let this station in. Try again once another station has closed the program; should "
                           "it go on, the server's administrator can raise the limit (a station takes up to 4 "
                           "connections to the server).";
  ASSERT_GT(full.size(), 150u);
  klv::db::set_error(0);
  klv::db::set_error(klv::db::DriverError, nullptr, 373254, lost);
  EXPECT_EQ(klv::db::error(), lost);
  {
    ScriptDriver s;
    s.answer("&OK");
    for (int check = 0; check < 18; ++check) klv::ui::message(klv::db::error() + " Inserting APCPrint");
    s.verify_done();
    ASSERT_EQ(s.messages().size(), 1u);
    ExpectToldWhole(s.messages()[0], lost);
    EXPECT_EQ(s.messages()[0].text, lost + "|The change was not saved; nothing of it was written.");
    EXPECT_EQ(s.messages()[0].title, "Connection to the Database Server Lost");
  }
  // The error manager's file errors, set from the file's own text, and a read told as
  // changing nothing: a new failure after a success is told again.
  struct Case {
    std::string sentence;
    int driver_code;
    std::function<void()> show;
    std::string text, title;
  } cases[] = {
      {lost, klv::db::lost_connection_code,
       [] { klv::ui::message(klv::db::error() + " Reading APInv", "Invoice Entry"); },
       lost + "|Nothing was changed.", "Invoice Entry"},
      {lost, klv::db::lost_connection_code,
       [] {
         GlobalErrors().SetError(klv::db::DriverError, klv::db::error());
         GlobalErrors().ThrowFile(Msg::FileOpenFailed, "APINVPMT");
       },
       lost + "|The company's records could not be opened.", "Connection to the Database Server Lost"},
      // The server's refusal at its limit of connections, under a title of its own.
      {full, klv::db::connection_limit_code, [] { klv::ui::message(klv::db::error() + " Adding Note"); },
       full + "|The change was not saved; nothing of it was written.", "Database Server Full"},
  };
  for (const Case& c : cases) {
    klv::db::set_error(0);
    klv::db::set_error(klv::db::DriverError, nullptr, c.driver_code, c.sentence);
    ScriptDriver s;
    s.answer("&OK");
    c.show();
    s.verify_done();
    ASSERT_EQ(s.messages().size(), 1u) << c.text;
    ExpectToldWhole(s.messages()[0], c.sentence);
    EXPECT_EQ(s.messages()[0].text, c.text);
    EXPECT_EQ(s.messages()[0].title, c.title);
  }
  // A question is asked each time, and another program's text is left as it is.
  {
    ScriptDriver s;
    s.answer("&No").answer("&No").answer("&OK", "Vendor 12 has no address.");
    for (int i = 0; i < 2; ++i)
      klv::ui::message(klv::db::error() + " Saving APVendor", "Vendors", MessageIcon::Question, "&Yes|&No");
    klv::ui::message("Vendor 12 has no address.", "Vendors");
    s.verify_done();
  }
  klv::db::set_error(0);
}

// A write that met a record another station took away (33) or changed (89), or the
// company's files it kept locked (32), is told in words with what became of the work and
// what to do, also when the box comes after the rollback that followed the failure; the
// server at its limit is "Database Server Full" whatever the caller titled the box.
TEST(DataLayerWords, AWriteAnotherStationGotInFirstIsToldInWordsAfterItsRollback) {
  const std::string gone = "Another station posted or deleted this record while it was open here.";
  const std::string full = "The database server dbhost has reached its limit of connections (max_connections) and did "
                           "not let this station in.";
  struct Case {
    int code, driver_code;
    std::string driver_message;
    std::function<void()> show;
    std::string text, title;
    MessageIcon icon;
    int after = 0;  // what the thread met next: the rollback (0), the record read again
  } cases[] = {
      {klv::db::RecordNotAvailable, 0, "", [] { klv::ui::message(klv::db::error_text(33) + " Saving APBatch"); },
       gone + "|The change was not saved; nothing of it was written.|Open the list again to see what is on file now.",
       "Record No Longer on File", MessageIcon::Exclamation},
      {klv::db::RecordChanged, 0, "",
       [] { klv::ui::message(klv::db::error_text(89) + " Deleting APInvPmt Record", "Payments"); },
       "Another station changed this record after it was read here.|The change was not saved; nothing of it was "
       "written.|Open it again to see that change, then make yours again.",
       "Payments", MessageIcon::None},
      {klv::db::FileLocked, 0, "",
       [] { klv::ui::message(klv::db::error_text(32) + " Starting the posting", "Posting", MessageIcon::Exclamation); },
       "The company's files are in use: another station is writing to them and kept them longer than this station "
       "waits.|Nothing was changed.|Please try again when it has finished.",
       "Posting", MessageIcon::Exclamation},
      // The error manager's file errors, set from the file's own text as a form's save does.
      {klv::db::RecordNotAvailable, 0, "",
       [] {
         GlobalErrors().SetError(33, klv::db::error_text(33));
         GlobalErrors().ThrowFile(Msg::UpdateFailed, "APBATCH");
       },
       gone + "|The changes to the record were not saved.|Open the list again to see what is on file now.",
       "Record No Longer on File", MessageIcon::Exclamation, klv::db::RecordNotFound},
      {klv::db::DriverError, klv::db::connection_limit_code, full,
       [full] {
         GlobalErrors().SetError(klv::db::DriverError, full);
         GlobalErrors().ThrowFile(Msg::InsertFailed, "APINV");
       },
       full + "|The change was not saved; nothing of it was written.", "Database Server Full", MessageIcon::Exclamation},
      {klv::db::DriverError, klv::db::connection_limit_code, full,
       [full] { klv::ui::message(full + " Adding Note", "Vendors"); },
       full + "|The change was not saved; nothing of it was written.", "Database Server Full", MessageIcon::Exclamation},
  };
  for (const Case& c : cases) {
    klv::db::set_error(0);
    klv::db::set_error(c.code, nullptr, c.driver_code, c.driver_message);
    klv::db::set_error(c.after);
    ScriptDriver s;
    s.answer("&OK");
    c.show();
    s.verify_done();
    ASSERT_EQ(s.messages().size(), 1u) << c.text;
    const klv::ui::MessageBox& box = s.messages()[0];
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.title, c.title);
    EXPECT_EQ(box.icon, c.icon == MessageIcon::None ? MessageIcon::Exclamation : c.icon) << c.text;
    EXPECT_FALSE(std::regex_search(box.text, std::regex(R"(\(\d+\))"))) << box.text;
  }
  // A read's own "Record Not Found" is not taken for another station's work.
  {
    klv::db::set_error(klv::db::RecordNotFound);
    ScriptDriver s;
    s.answer("&OK", klv::db::error_text(35) + " Reading APVendor");
    klv::ui::message(klv::db::error_text(35) + " Reading APVendor", "Vendors");
    s.verify_done();
  }
  klv::db::set_error(0);
}

}  // namespace

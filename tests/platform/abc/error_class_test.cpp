// The error manager: placeholders, levels, silent mode, messages through the driver.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "platform/abc/error_class.hpp"
#include "platform/abc/ini_class.hpp"
#include "platform/db/errors.hpp"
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
// damaged company file's) tells that sentence whole, then what could not be done, under the
// box's title; any other reason keeps the catalogue's words with its code.
TEST(ErrorClass, ASentenceOfTheDataLayerIsToldWholeWithWhatFailed) {
  struct Case {
    int code, driver_code;
    std::string driver_text;
    int id;
    std::string title, text;
  };
  const Case cases[] = {
      {90, 0, "The database server dbhost did not answer within 10 seconds.", Msg::FetchFailed,
       "Record Retrieval Error",
       "The database server dbhost did not answer within 10 seconds.|A record of the APBATCH file could not be read."},
      {90, 11, "database disk image is malformed", Msg::UpdateFailed, "Record Update Error",
       "The company's data is damaged (database disk image is malformed).|The changes to the APBATCH file were not "
       "saved."},
      {90, 0, "The connection to the database server dbhost was lost.", Msg::TransactionFailed, "Database Error",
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

}  // namespace

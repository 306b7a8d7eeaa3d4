// A file whose table no longer matches its definition, opened through the frame: a lost
// key is offered for rebuilding, a lost column ends the application with the file named.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "frame_fixture.hpp"
#include "klvap/frame/OpenFileWithRecovery.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/text.hpp"

namespace {
namespace fs = std::filesystem;
using frame_test::BoxDriver;
using frame_test::Halted;
using frame_test::HaltCatcher;
using klv::db::field;

struct FRSCH_Record {
  klv::rt::Long ID{};
  klv::rt::Text<20> Name{};
  klv::rt::Text<20> City{};
};
thread_local FRSCH_Record FRS;
klv::db::FieldList FRSCH_fields() {
  using R = FRSCH_Record;
  return {field("ID", &R::ID), field("Name", &R::Name), field("City", &R::City)};
}
struct FRSCH_File : klv::db::FileOf<FRSCH_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyID{this, "KeyID", {"+ID"}, klv::db::Unique | klv::db::Primary};
  klv::db::Key KeyName{this, "KeyName", {"+Name", "+ID"}, klv::db::NoCase};
};
// The callback hands out the calling thread's FRS, so the tests fill and read fields through FRS
// while this one object serves them all.
FRSCH_File FRSCH{"FRSCH", "FRS", []() -> FRSCH_Record& { return FRS; }, FRSCH_fields};

class OpenChangedFile : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id gives test processes running at the same time a folder each; whatever an
    // earlier process with the same id left there is removed first.
    folder = fs::temp_directory_path() / ("klvap_schema_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    path = (folder / "company.db").string();
    ASSERT_EQ(klv::db::Database::open(path), 0) << klv::db::error();
    for (int id : {1, 2}) {
      FRSCH.clear();
      FRS.ID = id;
      // Name order is the reverse of ID order, so reading the rows back tells which key was
      // followed.
      FRS.Name = id == 1 ? "Beta" : "Alpha";
      ASSERT_EQ(FRSCH.add(), 0);
    }
  }
  void TearDown() override {
    klv::db::Database::close();
    klv::db::release_thread();
    fs::remove_all(folder);
  }
  // Changes the table behind the data layer's back, then opens the database again.
  void change(const std::string& sql) {
    // The data layer lets go of the database first, so the change is made through a plain SQLite
    // connection and the layer meets the new schema only when it opens the file again.
    klv::db::Database::close();
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
    ASSERT_EQ(klv::db::Database::open(path), 0) << klv::db::error();
  }
  fs::path folder;
  std::string path;
};

TEST_F(OpenChangedFile, ALostKeyIsRebuiltWhenTheUserAgrees) {
  change("DROP INDEX FRSCH_KeyName");
  BoxDriver script;
  script.answer("&Yes", "FRSCH key file is invalid.  Do you want to rebuild the key?");
  klvap::OpenFileWithRecovery(FRSCH, 0, 0, 0x42, 1);
  EXPECT_EQ(klv::db::errorcode(), 0) << klv::db::error();
  EXPECT_EQ(script.boxes.size(), 1u);
  EXPECT_TRUE(klv::db::connection().index_exists("FRSCH_KeyName"));
  std::string names;
  // ID order would give "Beta,Alpha,"; "Alpha,Beta," needs the name key that was dropped above and
  // built again.
  FRSCH.set(FRSCH.KeyName);
  while (FRSCH.next() == 0) names += klv::rt::clip(FRS.Name.view()) + ",";
  EXPECT_EQ(names, "Alpha,Beta,");
  FRSCH.close();
}

TEST_F(OpenChangedFile, ALostColumnEndsTheApplicationNamingTheFile) {
  HaltCatcher halts;
  // City is the column to drop because neither key uses it: SQLite refuses to drop a column that
  // an index refers to.
  change("ALTER TABLE FRSCH DROP COLUMN City");
  BoxDriver script;
  script.answer("&OK");
  try {
    klvap::OpenFileWithRecovery(FRSCH, 1, 0, 0x42, 1);
    // Reached only if the call comes back; with a HaltCatcher in place the end of the application
    // arrives here as a Halted exception.
    ADD_FAILURE() << "returned";
  } catch (const Halted& h) {
    EXPECT_STREQ(h.what(), "Invalid File!");
  }
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "Error: (Invalid Data File (47)) accessing FRSCH.  Press OK to end this application.");
  // The box names only the file, so the lost column has to be found in the driver's own message.
  EXPECT_NE(klv::db::driver_error().find("City"), std::string::npos) << klv::db::driver_error();
  EXPECT_FALSE(FRSCH.is_open());
}

}  // namespace

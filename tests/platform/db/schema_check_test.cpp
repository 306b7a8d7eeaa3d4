// A table that does not match its definition is reported, never read as something else;
// names in double quotes are names only; new database files are private.
#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/db/errors.hpp"
#include "test_schema.hpp"
#include "raw_sqlite.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

using klv_test::raw_exec;

TEST_F(DbTest, ANameInDoubleQuotesIsNeverReadAsText) {
  add_vendor("Alpha");
  // With the engine's fallback a missing column would read back as its own name.
  EXPECT_THROW(db::connection().prepare("SELECT \"NoSuchColumn\" FROM \"TVENDOR\""), db::DbError);
  EXPECT_THROW(db::connection().exec("CREATE INDEX \"TVENDOR_x\" ON \"TVENDOR\" (\"NoSuchColumn\")"), db::DbError);
  EXPECT_FALSE(db::connection().index_exists("TVENDOR_x"));
}

TEST_F(DbTest, ARenamedColumnIsReportedForTheFileAndItsAlias) {
  add_vendor("Alpha", 1234);
  db::Database::close();
  raw_exec(path, "ALTER TABLE TVENDOR RENAME COLUMN Balance TO Old");
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  auto problems = db::Database::schema_problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, "TVENDOR");
  EXPECT_EQ(problems[0].code, db::InvalidFile);
  EXPECT_NE(problems[0].text.find("Balance"), std::string::npos) << problems[0].text;
  EXPECT_EQ(TVENDOR.open(), db::InvalidFile);
  EXPECT_EQ(TVENDORALIAS.open(), db::InvalidFile);  // the same table
  TVENDOR.set(TVENDOR.KeyVendorName);
  EXPECT_EQ(TVENDOR.next(), db::InvalidFile);
  TV.VendorName = "Beta";
  EXPECT_EQ(TVENDOR.add(), db::InvalidFile);
  EXPECT_EQ(TLINE.open(), 0);  // other files are not concerned
}

TEST_F(DbTest, AKeyOfAnotherShapeIsRebuiltUnlessTheRowsBreakIt) {
  add_vendor("Alpha", 0, "S1");
  add_vendor("Beta", 0, "S2");
  db::Database::close();
  // The unique sort-code key made again without its uniqueness, and a duplicate let in.
  raw_exec(path,
           "DROP INDEX TVENDOR_KeySortCode; CREATE INDEX TVENDOR_KeySortCode ON TVENDOR(SortCode);"
           "UPDATE TVENDOR SET SortCode='S1'");
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  ASSERT_EQ(db::Database::schema_problems().size(), 1u);
  EXPECT_EQ(db::Database::schema_problems()[0].code, db::KeysMustBeRebuilt);
  EXPECT_EQ(TVENDOR.check_keys(), db::KeysMustBeRebuilt);

  // The rows break the key: nothing changes, the file stays reported.
  EXPECT_EQ(TVENDOR.rebuild_keys(), db::DuplicateKey);
  EXPECT_EQ(TVENDOR.open(), db::KeysMustBeRebuilt);

  // Once they no longer do, the key is made as defined and holds.
  db::Database::close();
  raw_exec(path, "UPDATE TVENDOR SET SortCode='S2' WHERE VendorName='Beta'");
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  ASSERT_EQ(TVENDOR.rebuild_keys(), 0) << TVENDOR.error();
  EXPECT_TRUE(db::Database::schema_problems().empty());
  EXPECT_EQ(TVENDOR.open(), 0);
  TVENDOR.clear();
  TV.VendorName = "Gamma";
  TV.SortCode = "S1";
  EXPECT_EQ(TVENDOR.add(), db::DuplicateKey);
}

TEST_F(DbTest, ANewDatabaseFileHasItsModeWhateverTheUmask) {
  db::Database::close();
  const std::string other = (dir / "other.db").string();
  const mode_t saved = ::umask(0);
  db::OpenOptions o;
  const int rc = db::Database::open(other, o);
  ::umask(saved);
  ASSERT_EQ(rc, 0) << db::error();
  add_vendor("Alpha");
  for (const std::string& f : {other, other + "-wal", other + "-shm"}) {
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
    EXPECT_EQ(st.st_mode & 0777, o.file_mode) << f;
  }
}

}  // namespace
}  // namespace dbtest

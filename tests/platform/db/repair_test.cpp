// Repairs of a file: a missing table created again, keys checked and rebuilt, and the
// wait for a write lock held by another station.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/db/errors.hpp"
#include "platform/db/open_files.hpp"
#include "platform/rt/text.hpp"
#include "test_schema.hpp"
#include "raw_sqlite.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

using klv_test::raw_exec;

std::string raw_text(const std::string& path, const std::string& sql) {
  sqlite3* h = nullptr;
  sqlite3_open(path.c_str(), &h);
  sqlite3_stmt* st = nullptr;
  std::string r;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(h);
  return r;
}

std::string names_by_key() {
  std::string r;
  TVENDOR.set(TVENDOR.KeyVendorName);
  while (TVENDOR.next() == 0) r += klv::rt::clip(TV.VendorName.view()) + ",";
  return r;
}

// Hides an index from the engine while rows are written behind its back (`sql`), then
// puts it back: the index lacks those rows. The database is closed meanwhile.
void write_behind_index(const std::string& path, const std::string& index, const std::string& sql) {
  db::Database::close();
  const std::string root = raw_text(path, "SELECT rootpage FROM sqlite_master WHERE name='" + index + "'");
  const std::string create = raw_text(path, "SELECT sql FROM sqlite_master WHERE name='" + index + "'");
  ASSERT_FALSE(root.empty());
  raw_exec(path, "PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE name='" + index + "';");
  raw_exec(path, sql);
  sqlite3* h = nullptr;
  sqlite3_open(path.c_str(), &h);
  sqlite3_exec(h, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "INSERT INTO sqlite_master(type, name, tbl_name, rootpage, sql) VALUES ('index', ?1, 'TVENDOR', ?2, ?3)",
                     -1, &st, nullptr);
  sqlite3_bind_text(st, 1, index.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(st, 2, std::stoll(root));
  sqlite3_bind_text(st, 3, create.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  sqlite3_close(h);
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
}

TEST_F(DbTest, MissingTableIsCreatedWithItsKeys) {
  add_vendor("Alpha");
  raw_exec(path, "DROP TABLE TVENDOR");
  // Dropped behind the layer's back while it is open: the open says so.
  EXPECT_EQ(TVENDOR.open(), db::FileNotFound);
  EXPECT_EQ(TVENDOR.check_keys(), db::FileNotFound);
  ASSERT_EQ(TVENDOR.create_table(), 0) << TVENDOR.error();
  EXPECT_EQ(TVENDOR.create_table(), 0);  // there already: nothing to do
  ASSERT_EQ(TVENDOR.open(), 0);
  EXPECT_EQ(TVENDOR.records(), 0);
  add_vendor("beta", 0, "S1");
  add_vendor("Gamma");
  add_vendor("alpha");
  EXPECT_EQ(names_by_key(), "alpha,beta,Gamma,");
  TVENDOR.clear();
  TV.VendorID = 1;
  EXPECT_EQ(TVENDOR.add(), db::DuplicateKey);  // the unique keys came back with the table
  TVENDOR.clear();
  TV.VendorName = "Delta";
  TV.SortCode = "S1";
  EXPECT_EQ(TVENDOR.add(), db::DuplicateKey);
  EXPECT_EQ(TVENDOR.check_keys(), 0);
  TVENDOR.close();

  // Dropped while no station had the database open: the next opening makes it again.
  db::Database::close();
  raw_exec(path, "DROP TABLE TVENDOR");
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  EXPECT_EQ(TVENDOR.open(), 0);
  EXPECT_EQ(TVENDOR.records(), 0);
  EXPECT_EQ(TVENDOR.check_keys(), 0);
  TVENDOR.close();
}

// Files opened together (a window's files): a table dropped behind the layer's back leaves
// its file closed, for its own open to report; a file open already is left as it is.
TEST_F(DbTest, FilesOpenedTogetherLeaveATableDroppedBehindTheLayerToItsOwnOpen) {
  add_vendor("Alpha");
  ASSERT_EQ(TLINE.open(), 0);
  raw_exec(path, "DROP TABLE TVENDOR");
  EXPECT_EQ(db::open_files({&TVENDOR, &TLINE, &TVENDORALIAS}), 0);
  EXPECT_FALSE(TVENDOR.is_open());
  EXPECT_FALSE(TVENDORALIAS.is_open());
  EXPECT_TRUE(TLINE.is_open());
  EXPECT_EQ(TVENDOR.open(), db::FileNotFound);
  TLINE.close();
  ASSERT_EQ(TVENDOR.create_table(), 0) << TVENDOR.error();
  EXPECT_EQ(db::open_files({&TVENDOR, &TLINE}), 2);
  EXPECT_TRUE(TVENDOR.is_open() && TLINE.is_open());
  EXPECT_EQ(TVENDOR.open(), db::FileAlreadyOpen);
  EXPECT_EQ(TVENDOR.records(), 0);
  TVENDOR.close();
  TLINE.close();
}

TEST_F(DbTest, KeysThatDisagreeWithTheRecordsAreFoundAndRebuilt) {
  add_vendor("Delta");
  add_vendor("Beta");
  EXPECT_EQ(TVENDOR.check_keys(), 0);
  write_behind_index(path, "TVENDOR_KeyVendorName",
                     "INSERT INTO TVENDOR(VendorID, VendorName) VALUES (7, 'Gamma'), (8, 'Aardvark')");
  EXPECT_EQ(TVENDOR.check_keys(), db::KeysMustBeRebuilt);
  EXPECT_EQ(db::errorcode(), db::KeysMustBeRebuilt);
  EXPECT_EQ(names_by_key(), "Beta,Delta,");  // the damaged key misses the rows
  EXPECT_EQ(TVENDOR.rebuild_keys(), 0) << TVENDOR.error();
  EXPECT_EQ(TVENDOR.check_keys(), 0);
  EXPECT_EQ(names_by_key(), "Aardvark,Beta,Delta,Gamma,");
}

TEST_F(DbTest, KeysCannotBeRebuiltOverDuplicatesOfAUniqueKey) {
  add_vendor("Delta");
  write_behind_index(path, "TVENDOR_KeyVendorID", "INSERT INTO TVENDOR(VendorID, VendorName) VALUES (1, 'Second One')");
  EXPECT_EQ(TVENDOR.check_keys(), db::KeysMustBeRebuilt);
  EXPECT_EQ(TVENDOR.rebuild_keys(), db::DuplicateKey);
  EXPECT_EQ(TVENDOR.check_keys(), db::KeysMustBeRebuilt);  // nothing was lost trying
  EXPECT_EQ(raw_text(path, "SELECT count(*) FROM TVENDOR NOT INDEXED"), "2");
}

TEST_F(DbTest, WaitForTheWriteLockOfAnotherStation) {
  add_vendor("Alpha");
  std::atomic<int> phase{0};
  std::thread other([&] {
    sqlite3* h = nullptr;
    sqlite3_open(path.c_str(), &h);
    sqlite3_exec(h, "BEGIN IMMEDIATE; UPDATE TVENDOR SET VendorName='Held';", nullptr, nullptr, nullptr);
    phase = 1;
    while (phase.load() != 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  });
  while (phase.load() != 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(db::Database::wait_for_write_lock(0), db::FileLocked);
  EXPECT_EQ(db::errorcode(), db::FileLocked);
  phase = 2;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(db::Database::wait_for_write_lock(5), 0) << db::error();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  other.join();
  // The lock was let go again: writes go on, and a transaction of this thread holds it.
  EXPECT_EQ(add_vendor("Beta"), 2u);
  ASSERT_EQ(db::logout(1, TVENDOR), 0);
  EXPECT_EQ(db::Database::wait_for_write_lock(0), 0);
  EXPECT_TRUE(db::in_transaction());
  EXPECT_EQ(db::commit(), 0);
  db::Database::close();
  EXPECT_EQ(db::Database::wait_for_write_lock(0), db::FileNotFound);
}

// A database whose tables are as defined opens on a read: another station's write
// transaction does not hold up the opening (stations starting together queued behind each
// other's checks and gave up after the busy limit).
TEST_F(DbTest, ADatabaseAsDefinedOpensWhileAnotherStationWrites) {
  add_vendor("Alpha");
  db::Database::close();
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE; UPDATE TVENDOR SET VendorName='Held';", nullptr, nullptr, nullptr),
            SQLITE_OK);
  db::OpenOptions options;
  options.create = false;
  options.busy_timeout_ms = 100;
  EXPECT_EQ(db::Database::open(path, options), 0) << db::error();
  // Its writes still wait for the other station's lock.
  EXPECT_EQ(db::logout(0, TVENDOR), db::FileLocked);
  sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  EXPECT_EQ(add_vendor("Beta"), 2u);
}

}  // namespace
}  // namespace dbtest

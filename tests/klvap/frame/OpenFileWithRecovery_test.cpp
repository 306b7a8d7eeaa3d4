// Opening a file with recovery: a file already open, a missing file created or ending the
// application, damaged keys rebuilt or not as the user answers, the company lock held, a
// dead station's lock taken over, and driver commands other than recover refused.
#include "klvap/frame/OpenFileWithRecovery.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "frame_fixture.hpp"
#include "klvap/frame/ds_FileOpen.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/db/raw_sqlite.hpp"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using frame_test::BoxDriver;
using frame_test::Halted;
using frame_test::HaltCatcher;
using klv::db::field;

struct FRTEST_Record {
  klv::rt::Long ID{};
  klv::rt::Text<20> Name{};
};
thread_local FRTEST_Record FRT;
klv::db::FieldList FRTEST_fields() {
  using R = FRTEST_Record;
  return {field("ID", &R::ID), field("Name", &R::Name)};
}
struct FRTEST_File : klv::db::FileOf<FRTEST_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyID{this, "KeyID", {"+ID"}, klv::db::Unique | klv::db::Primary};
  klv::db::Key KeyName{this, "KeyName", {"+Name", "+ID"}, klv::db::NoCase};
};
FRTEST_File FRTEST{"FRTEST", "FRT", []() -> FRTEST_Record& { return FRT; }, FRTEST_fields};

using klv_test::raw_exec;

// Runs one query on a connection of its own, beside the data layer, and gives the first column of
// the first row. The result is empty when the statement does not compile or yields no row, which
// is why damage_name_key checks the root page before using it.
std::string raw_text(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  std::string r;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return r;
}

class OpenFileWithRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("klvap_open_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    path = (folder / "company.db").string();
    open_db();
  }
  void TearDown() override {
    klv::db::Database::close();
    klv::db::release_thread();
    fs::remove_all(folder);
  }
  void open_db() {
    klv::db::OpenOptions o;
    // Kept far below the 1500 ms for which the lock test's second process holds the database, so a
    // single wait of this length cannot outlast that lock.
    o.busy_timeout_ms = 200;
    ASSERT_EQ(klv::db::Database::open(path, o), 0) << klv::db::error();
  }
  void close_db() {
    klv::db::Database::close();
    klv::db::release_thread();
  }
  void add_rows(std::initializer_list<std::pair<int, const char*>> rows) {
    for (auto [id, name] : rows) {
      FRTEST.clear();
      FRT.ID = id;
      FRT.Name = name;
      ASSERT_EQ(FRTEST.add(), 0) << FRTEST.error();
    }
  }
  std::string names_in_key_order() {
    // Collects every name in KeyName order, each followed by a comma; the loop ends at the first
    // nonzero result of next(), so an empty file gives an empty string.
    std::string r;
    FRTEST.set(FRTEST.KeyName);
    while (FRTEST.next() == 0) r += klv::rt::clip(FRT.Name.view()) + ",";
    return r;
  }
  // Leaves the name key without the rows added after the damage began.
  void damage_name_key() {
    // The data layer's connection is closed for the whole operation, because the schema table is
    // edited directly and an open connection could go on using the schema it had read before.
    close_db();
    // The root page and the CREATE statement are saved now: the next step deletes the only row
    // that holds them, and both are needed to put the index back.
    const std::string root = raw_text(path, "SELECT rootpage FROM sqlite_master WHERE name='FRTEST_KeyName'");
    const std::string sql = raw_text(path, "SELECT sql FROM sqlite_master WHERE name='FRTEST_KeyName'");
    ASSERT_FALSE(root.empty());
    // Deleting the schema row does not free the index's pages. SQLite merely stops knowing the
    // index, so the two rows inserted next go into the table and not into the key.
    raw_exec(path, "PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE name='FRTEST_KeyName';");
    raw_exec(path, "INSERT INTO FRTEST(ID, Name) VALUES (7, 'Gamma'), (8, 'Aardvark');");
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The setting belongs to one connection, so this new one has to turn it on again before it may
    // write to sqlite_master.
    sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO sqlite_master(type, name, tbl_name, rootpage, sql) "
                       "VALUES ('index', 'FRTEST_KeyName', 'FRTEST', ?1, ?2)",
                       -1, &st, nullptr);
    // The restored row points at the old root page, so the index is known again with the entries
    // it had before Gamma and Aardvark were added.
    sqlite3_bind_int64(st, 1, std::stoll(root));
    sqlite3_bind_text(st, 2, sql.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Proves that the damage took hold before a test relies on it: SQLite answers "ok" only when
    // it finds nothing wrong, and here two table rows have no entry in the index.
    ASSERT_NE(raw_text(path, "PRAGMA integrity_check(FRTEST)"), "ok");
    open_db();
  }
  fs::path folder;
  std::string path;
};

TEST_F(OpenFileWithRecoveryTest, OpensAndReportsAFileAlreadyOpen) {
  BoxDriver script;
  klvap::OpenFileWithRecovery(FRTEST, 0, 0, 0x42, 1);
  EXPECT_EQ(klv::db::errorcode(), 0);
  // The same call again, with the file still open from the first: it reports 52 through
  // errorcode() and shows no box.
  klvap::OpenFileWithRecovery(FRTEST, 0, 0, 0x42, 1);
  EXPECT_EQ(klv::db::errorcode(), 52);
  EXPECT_TRUE(script.boxes.empty());
  FRTEST.close();
}

TEST_F(OpenFileWithRecoveryTest, MissingFileIsCreatedWhenAllowed) {
  // This row goes with the dropped table, so the count of 0 below shows that the file was made
  // anew and not merely opened.
  add_rows({{1, "Alpha"}});
  raw_exec(path, "DROP TABLE FRTEST");
  BoxDriver script;
  klvap::OpenFileWithRecovery(FRTEST, 1, 0, 0x22, 0);
  EXPECT_EQ(klv::db::errorcode(), 0) << klv::db::error();
  EXPECT_TRUE(script.boxes.empty());
  EXPECT_EQ(FRTEST.records(), 0);
  add_rows({{2, "Beta"}, {3, "alpha"}});
  // The key ignores case, so "alpha" comes before "Beta". By plain byte values "B" (66) would sort
  // before "a" (97) and the order would be reversed.
  EXPECT_EQ(names_in_key_order(), "alpha,Beta,");
  FRT.ID = 2;
  EXPECT_EQ(FRTEST.add(), 40);  // the unique key came back with the table
  EXPECT_EQ(raw_text(path, "PRAGMA integrity_check(FRTEST)"), "ok");
  FRTEST.close();
}

TEST_F(OpenFileWithRecoveryTest, MissingFileThatMayNotBeCreatedEndsTheApplication) {
  HaltCatcher halts;
  // One drop serves both blocks, since neither call creates the table: each ends the application
  // with File Not Found (2), but through a different warning.
  raw_exec(path, "DROP TABLE FRTEST");
  {
    // Fatal when missing, even though creation is allowed.
    BoxDriver script;
    script.answer("&OK");
    try {
      klvap::OpenFileWithRecovery(FRTEST, 1, 1, 0x42, 1);
      ADD_FAILURE() << "returned";
    } catch (const Halted& h) {
      EXPECT_STREQ(h.what(), "Disk Error");
    }
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].title, "File Access Error");
    EXPECT_EQ(script.boxes[0].text, "File (FRTEST) could not be opened.  Error: File Not Found (2).");
  }
  {
    BoxDriver script;
    script.answer("&OK");
    try {
      // Here the second argument is 0, so creation is not allowed, and the halt text is "File
      // Creation Error!" instead of "Disk Error".
      klvap::OpenFileWithRecovery(FRTEST, 0, 0, 0x42, 1);
      ADD_FAILURE() << "returned";
    } catch (const Halted& h) {
      EXPECT_STREQ(h.what(), "File Creation Error!");
    }
    EXPECT_EQ(script.boxes.at(0).text, "Error: (File Not Found (2)) creating FRTEST.  Press OK to end this application.");
  }
}

TEST_F(OpenFileWithRecoveryTest, DamagedKeysAreRebuiltWhenTheUserAgrees) {
  add_rows({{1, "Delta"}, {2, "Beta"}});
  damage_name_key();
  BoxDriver script;
  script.answer("&Yes", "FRTEST key file is invalid.  Do you want to rebuild the key?");
  klvap::OpenFileWithRecovery(FRTEST, 0, 0, 0x42, 1);
  EXPECT_EQ(klv::db::errorcode(), 0) << klv::db::error();
  EXPECT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(raw_text(path, "PRAGMA integrity_check(FRTEST)"), "ok");
  // Aardvark and Gamma were missing from the damaged key, which held only Beta and Delta. All four
  // in order show that the key was built from the table's rows.
  EXPECT_EQ(names_in_key_order(), "Aardvark,Beta,Delta,Gamma,");
  FRTEST.close();
}

TEST_F(OpenFileWithRecoveryTest, DamagedKeysEndTheApplicationWhenTheUserRefuses) {
  HaltCatcher halts;
  add_rows({{1, "Delta"}});
  damage_name_key();
  BoxDriver script;
  script.answer("&No");
  try {
    klvap::OpenFileWithRecovery(FRTEST, 0, 0, 0x42, 1);
    ADD_FAILURE() << "returned";
  } catch (const Halted& h) {
    EXPECT_STREQ(h.what(), "Invalid Key!");
  }
  // Refusing must not leave the file open on a key known to be damaged.
  EXPECT_FALSE(FRTEST.is_open());
}

// Run in a second process: holds the company database's write lock with a transaction
// it never ends, says so on the pipe, and dies after a while (a station that crashed).
TEST(OpenFileWithRecoveryLockHolder, HoldsTheCompanyLock) {
  // An ordinary run has no such variable and skips the test; LockOfAStationThatDiedIsTakenOver
  // sets it for the process it starts.
  const char* db_path = std::getenv("KLV_LOCK_DB");
  if (!db_path) GTEST_SKIP() << "only run as the second station of the lock test";
  const int fd = std::atoi(std::getenv("KLV_LOCK_FD"));
  sqlite3* db = nullptr;
  // Exit codes 2, 3 and 4 tell which step failed. _exit ends the process without running
  // destructors or exit handlers, so nothing closes the database in an orderly way.
  if (sqlite3_open(db_path, &db) != SQLITE_OK) _exit(2);
  sqlite3_busy_timeout(db, 5000);
  // BEGIN IMMEDIATE takes the write lock at once instead of at the first write. Row 99 is never
  // committed, so the parent can look for it afterwards.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO FRTEST(ID, Name) VALUES (99, 'Uncommitted');", nullptr, nullptr,
                   nullptr) != SQLITE_OK)
    _exit(3);
  // The byte is sent only once the lock is held; the parent blocks on the pipe until then.
  if (write(fd, "L", 1) != 1) _exit(4);
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(std::getenv("KLV_LOCK_MS"))));
  _exit(0);
}

// A file used for the first time while another station holds the database's lock.
struct FRWORK_Record {
  klv::rt::Long ID{};
};
thread_local FRWORK_Record FRW;
klv::db::FieldList FRWORK_fields() { return {field("ID", &FRWORK_Record::ID)}; }
struct FRWORK_File : klv::db::FileOf<FRWORK_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyID{this, "KeyID", {"+ID"}, klv::db::Unique};
};

TEST_F(OpenFileWithRecoveryTest, LockOfAStationThatDiedIsTakenOver) {
  // Built when this line is reached, after SetUp has opened the database, unlike FRTEST at
  // namespace scope. Its first use therefore falls while the other process holds the lock.
  static FRWORK_File FRWORK{"FRWORK", "FRW", []() -> FRWORK_Record& { return FRW; }, FRWORK_fields};
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string env_db = "KLV_LOCK_DB=" + path;
  // The child inherits the pipe's write end under the same descriptor number, so passing the
  // number as text is enough.
  const std::string env_fd = "KLV_LOCK_FD=" + std::to_string(fds[1]);
  const std::string env_ms = "KLV_LOCK_MS=1500";
  std::vector<char*> envp;
  // The child gets the whole present environment plus the three settings. posix_spawn wants an
  // array ended by a null pointer, and the env_ strings must outlive the call because only their
  // pointers are stored.
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(const_cast<char*>(env_db.c_str()));
  envp.push_back(const_cast<char*>(env_fd.c_str()));
  envp.push_back(const_cast<char*>(env_ms.c_str()));
  envp.push_back(nullptr);
  // Linux keeps a link here to the running program, so the test binary starts itself, with a
  // filter that picks only the lock holder.
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=OpenFileWithRecoveryLockHolder.HoldsTheCompanyLock";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t child = 0;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  // Sends the child's standard output to /dev/null, so its test report does not mix with this one.
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  ASSERT_EQ(posix_spawn(&child, self.c_str(), &quiet, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&quiet);
  // With the parent's copy of the write end closed, a child that dies early makes the read below
  // return 0 and the test fail; otherwise the read would wait forever.
  close(fds[1]);
  char c = 0;
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  close(fds[0]);

  BoxDriver script;
  const auto start = std::chrono::steady_clock::now();
  klvap::OpenFileWithRecovery(FRWORK, 1, 0, 0x42, 1);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(klv::db::errorcode(), 0) << klv::db::error();
  EXPECT_TRUE(script.boxes.empty());
  // The child sleeps 1500 ms after its signal, so the bound leaves about a second of slack for a
  // parent that gets going late.
  EXPECT_GE(waited, std::chrono::milliseconds(500));  // it did wait for the lock
  int status = 0;
  waitpid(child, &status, 0);
  // Exit status 0 means the child got as far as its last line, so the lock really was held for the
  // full time.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The dead station's transaction was rolled back; the database is writable.
  FRT.ID = 99;
  // 35 is Record Not Found: the uncommitted row 99 did not survive its process.
  EXPECT_EQ(FRTEST.get(FRTEST.KeyID), 35);
  FRW.ID = 1;
  EXPECT_EQ(FRWORK.add(), 0);
  FRWORK.close();
}

TEST_F(OpenFileWithRecoveryTest, DriverCommandsOtherThanRecoverAreRefused) {
  // Recover is accepted and gives 0, while another command comes back as error 90.
  EXPECT_EQ(klvap::SendDriverCommand(FRTEST, "Recover=0"), 0);
  EXPECT_EQ(klvap::SendDriverCommand(FRTEST, "Shrink"), 90);
}
}  // namespace

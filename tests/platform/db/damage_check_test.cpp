// The check of the whole database behind the work: started, it answers later while the
// database is used (writers go on beside its read); it tells damage once; closing stops it
// whether it is held, reading, or waited for on another thread; on a server it finds the
// database sound at once.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/errors.hpp"
#include "platform/db/server_admin.hpp"
#include "test_schema.hpp"
#include "raw_sqlite.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

struct ResumeChecks {
  ~ResumeChecks() { db::pause_damage_checks(false); }
};

using klv_test::raw_exec;

// A table of `rows` rows beside the file's own, so that the check reads for a while.
void add_bulk(const std::string& path, int rows) {
  raw_exec(path, "CREATE TABLE bulk (n INTEGER PRIMARY KEY, t TEXT); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                 "SELECT x + 1 FROM c WHERE x < " + std::to_string(rows) + ") INSERT INTO bulk SELECT x, "
                 "printf('%0200d', x) FROM c; PRAGMA wal_checkpoint(TRUNCATE)");
}

// Overwrites the first page of the bulk table's b-tree.
void damage_bulk(const std::string& path) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT rootpage, (SELECT page_size FROM pragma_page_size()) FROM sqlite_master "
                                  "WHERE name = 'bulk'", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const long page = static_cast<long>(sqlite3_column_int64(st, 0)), size = static_cast<long>(sqlite3_column_int64(st, 1));
  sqlite3_finalize(st);
  sqlite3_close(h);
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, (page - 1) * size, SEEK_SET);
  const std::string junk(static_cast<std::size_t>(size), '\x5a');
  std::fwrite(junk.data(), 1, junk.size(), f);
  std::fclose(f);
}

class DamageCheckTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    if (db::is_server_path(path)) GTEST_SKIP() << "the pages of a database file";
  }
};

TEST_F(DamageCheckTest, FindsDamageBehindTheWorkAndTellsItOnce) {
  add_vendor("Alpha");
  db::Database::close();
  add_bulk(path, 20000);
  damage_bulk(path);
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  ResumeChecks resume;
  db::pause_damage_checks(true);
  db::Database::start_damage_check();
  EXPECT_FALSE(db::Database::damage_finding(false).finished);
  std::atomic<int> told{0};
  std::string words;
  db::Database::when_damaged([&](const std::string& finding) {
    words = finding;  // read after the finding below, which the check made after this
    ++told;
  });
  // The file is read and written meanwhile.
  EXPECT_NE(add_vendor("Beta"), 0u);
  EXPECT_EQ(TVENDOR.records(), 2);
  db::pause_damage_checks(false);
  const db::Database::DamageFinding found = db::Database::damage_finding(true);
  ASSERT_TRUE(found.finished);
  EXPECT_EQ(found.code, db::DriverError);
  EXPECT_EQ(found.text.find("database disk image is malformed: "), 0u) << found.text;
  EXPECT_EQ(db::driver_errorcode(), 11);
  // Told in a clerk's words, with what to do, never the engine's phrase.
  EXPECT_EQ(db::error_sentence().find("The company's data is damaged and cannot be written safely. Close the program "
                                      "on every station"),
            0u)
      << db::error_sentence();
  EXPECT_EQ(db::error_sentence().find("malformed"), std::string::npos) << db::error_sentence();
  EXPECT_EQ(told.load(), 1);
  EXPECT_EQ(words, found.text);
  // Checked again after a change: still damaged, not told again.
  add_vendor("Gamma");
  db::Database::check_damage_again();
  EXPECT_EQ(db::Database::damage_finding(true).code, db::DriverError);
  EXPECT_EQ(told.load(), 1);
}

TEST_F(DamageCheckTest, ClosingStopsTheCheckHeldReadingOrWaitedFor) {
  add_vendor("Alpha");
  db::Database::close();
  add_bulk(path, 100000);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(db::Database::open(path), 0) << db::error();
    ResumeChecks resume;
    db::pause_damage_checks(k % 3 == 0);
    db::Database::start_damage_check();
    // Another thread waits for the finding, and a writer works beside the read.
    std::atomic<bool> waited{false};
    std::thread waiter([&] {
      db::Database::damage_finding(true);
      waited = true;
    });
    if (k % 3 == 1) {
      EXPECT_NE(add_vendor("Writer " + std::to_string(k)), 0u);
    }
    db::Database::close();
    waiter.join();
    EXPECT_TRUE(waited.load());
    EXPECT_FALSE(db::Database::damage_finding(true).finished);  // nothing open, nothing found
  }
  // The file the interrupted checks read is sound, and a check run to its end says so.
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  db::Database::start_damage_check();
  const db::Database::DamageFinding found = db::Database::damage_finding(true);
  EXPECT_TRUE(found.finished);
  EXPECT_EQ(found.code, 0) << found.text;
}

// A process forked while the check runs (held, or waiting to be asked again): the fork
// stops the thread and starts it again in the parent, whose check goes on and answers; the
// child checks with a thread of its own when asked, and closes and opens the database.
TEST_F(DamageCheckTest, AForkedChildLeavesTheParentsCheckAndMakesItsOwn) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held);
    ResumeChecks resume;
    db::pause_damage_checks(held);
    db::Database::start_damage_check();
    if (!held) {
      ASSERT_EQ(db::Database::damage_finding(true).code, 0);
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      db::pause_damage_checks(false);
      // The check the parent held does not run here: the child starts one when asked.
      bool ok = held ? !db::Database::damage_finding(true).finished : db::Database::damage_finding(true).code == 0;
      db::Database::start_damage_check();
      ok = ok && db::Database::damage_finding(true).finished;
      db::Database::close();
      ok = ok && db::Database::open(path) == 0;
      db::Database::start_damage_check();
      const db::Database::DamageFinding found = db::Database::damage_finding(true);
      ok = ok && found.finished && found.code == 0;
      db::Database::close();
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    db::pause_damage_checks(false);
    const db::Database::DamageFinding found = db::Database::damage_finding(true);
    EXPECT_TRUE(found.finished);
    EXPECT_EQ(found.code, 0) << found.text;
    db::Database::close();
    ASSERT_EQ(db::Database::open(path), 0) << db::error();
  }
}

// On a server the engine keeps its pages itself: the check finds the database sound at
// once, with no thread and no connection of its own.
TEST_F(DbTest, OnAServerTheCheckFindsTheDatabaseSoundAtOnce) {
  if (!db::is_server_path(path)) GTEST_SKIP() << "the database server's";
  db::Database::start_damage_check();
  const db::Database::DamageFinding found = db::Database::damage_finding(false);
  EXPECT_TRUE(found.finished);
  EXPECT_EQ(found.code, 0);
  EXPECT_EQ(db::Database::quick_check(), 0);
}

}  // namespace
}  // namespace dbtest

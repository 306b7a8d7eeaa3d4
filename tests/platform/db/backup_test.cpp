// Backups of the company database while other connections write, and their generations.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/db/backup.hpp"
#include "platform/db/transaction.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace fs = std::filesystem;

// Runs one query on a database file of its own: the first column of the first row.
std::string query(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

// The files of a folder whose names end in `tail`.
int files_ending(const fs::path& folder, std::string_view tail) {
  int n = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) ++n;
  }
  return n;
}

class BackupTest : public DbTest {};

// Another connection adds vendors ten to a transaction while backups are taken, one of
// them from inside this thread's own open transaction: every copy is sound and holds
// whole transactions only.
TEST_F(BackupTest, ACopyTakenDuringWritesIsConsistent) {
  std::atomic<bool> stop{false};
  std::atomic<int> batches{0};
  std::thread writer([&] {
    while (!stop) {
      klv::db::Transaction tx;
      if (tx.begin(5, {&TVENDOR}) != 0) continue;
      for (int i = 0; i < 10; ++i) add_vendor("written during the backup");
      if (tx.commit() == 0) ++batches;
      // Leave the write lock free for a moment: a writer that takes it again at once can
      // starve the test's own transaction on a slow (sanitized) build.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    klv::db::release_thread();
  });
  while (batches < 3) std::this_thread::yield();
  for (int i = 0; i < 4; ++i) {
    const fs::path copy = dir / ("copy" + std::to_string(i) + ".db");
    klv::db::Transaction mine;
    if (i == 3) {
      EXPECT_EQ(mine.begin(5, {&TLINE}), 0);
    }
    EXPECT_EQ(klv::db::backup_database(copy), 0) << klv::db::error();
    mine.rollback();
    EXPECT_EQ(query(copy, "PRAGMA integrity_check"), "ok") << i;
    const int rows = std::atoi(query(copy, "SELECT count(*) FROM TVENDOR").c_str());
    EXPECT_GT(rows, 0) << i;
    EXPECT_EQ(rows % 10, 0) << i << ": a transaction was copied in part";
    EXPECT_EQ(files_ending(dir, ".partial"), 0);
  }
  stop = true;
  writer.join();
}

TEST_F(BackupTest, RefusalsLeaveNoFile) {
  const fs::path taken = dir / "taken.db";
  std::ofstream(taken) << "someone's file";
  EXPECT_EQ(klv::db::backup_database(taken), klv::db::AccessDenied);
  std::ifstream in(taken);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "someone's file");
  EXPECT_NE(klv::db::backup_database(dir / "no such folder" / "x.db"), 0);
  EXPECT_FALSE(fs::exists(dir / "no such folder"));
  EXPECT_EQ(files_ending(dir, ".partial"), 0);
}

TEST_F(BackupTest, GenerationsKeepTheNewest) {
  const fs::path folder = dir / "backups";
  std::vector<fs::path> made;
  for (int i = 0; i < 5; ++i) {
    add_vendor("vendor " + std::to_string(i));
    fs::path p;
    ASSERT_EQ(klv::db::backup_generation(folder, "company", 3, &p), 0) << klv::db::error();
    made.push_back(p);
  }
  // Other files in the folder are not generations and are never removed.
  std::ofstream(folder / "company-notes.db") << "x";
  const auto kept = klv::db::backup_generations(folder, "company");
  ASSERT_EQ(kept, (std::vector<fs::path>{made[2], made[3], made[4]}));
  EXPECT_EQ(query(kept.back(), "SELECT count(*) FROM TVENDOR"), "5");
  EXPECT_TRUE(fs::exists(folder / "company-notes.db"));
  ASSERT_EQ(klv::db::backup_generation(folder, "company", 0), 0);  // at least one is kept
  EXPECT_EQ(klv::db::backup_generations(folder, "company").size(), 1u);
}

// What a restore reads back: the backup, opened as a company database of its own, holds
// every row at its position with its values, and its keys read in their orders (on the
// server too, whose backup is written row by row into such a file).
// Eight stations (processes) back up into one folder at once, five generations each: every
// backup gets a name of its own (two in the same millisecond never write one file), and
// each is a whole copy.
TEST_F(BackupTest, StationsBackingUpAtOnceEachGetAFileOfTheirOwn) {
  add_vendor("Alpha");
  const fs::path folder = dir / "backups";
  klv::db::Database::close();
  constexpr int kStations = 8, kEach = 5;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int s = 0; s < kStations; ++s) {
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      ::close(go[1]);
      if (klv::db::Database::open(path) != 0) ::_exit(100);
      char c;
      if (::read(go[0], &c, 1) != 0) ::_exit(101);
      for (int i = 0; i < kEach; ++i)
        if (int rc = klv::db::backup_generation(folder, "company", 1000); rc != 0) ::_exit(rc);
      klv::db::Database::close();
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a station's backup failed with this file error";
  }
  const auto made = klv::db::backup_generations(folder, "company");
  EXPECT_EQ(made.size(), static_cast<std::size_t>(kStations * kEach));
  for (const fs::path& f : made) EXPECT_EQ(query(f, "SELECT count(*) FROM TVENDOR"), "1") << f;
  EXPECT_EQ(files_ending(folder, ".partial"), 0);
  ASSERT_EQ(klv::db::Database::open(path), 0);
}

TEST_F(BackupTest, ABackupOpensAsACompanyDatabase) {
  add_vendor("Zeta", 1250, "Z1");
  add_vendor("alpha", -75);
  add_vendor("Mu", 0, "M1");
  TVENDOR.clear();
  TV.VendorID = 2;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  ASSERT_EQ(TVENDOR.remove(), 0);  // a gap in the positions
  add_vendor("Beta");
  const fs::path copy = dir / "restore.db";
  ASSERT_EQ(klv::db::backup_database(copy), 0) << klv::db::error();
  klv::db::Database::close();
  ASSERT_EQ(klv::db::Database::open(copy.string()), 0) << klv::db::error();
  EXPECT_TRUE(klv::db::Database::schema_problems().empty());
  std::string names;
  TVENDOR.clear();
  ASSERT_EQ(TVENDOR.set(TVENDOR.KeyVendorName), 0);
  while (TVENDOR.next() == 0)
    names += TV.VendorName.clipped() + "/" + std::to_string(TV.VendorID) + "/" + std::to_string(TVENDOR.position().record()) + ";";
  EXPECT_EQ(names, "Beta/4/4;Mu/3/3;Zeta/1/1;");
  TVENDOR.clear();
  TV.SortCode = "Z1";
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeySortCode), 0);
  EXPECT_EQ(TV.Balance.units(), 1250);
  EXPECT_EQ(add_vendor("Omega"), 5u);  // numbered on from the copy's highest
  TVENDOR.clear();
  TV.SortCode = "M1";
  EXPECT_EQ(TVENDOR.add(), klv::db::DuplicateKey);  // its unique keys hold
  klv::db::Database::close();
  ASSERT_EQ(klv::db::Database::open(path), 0) << klv::db::error();
  EXPECT_EQ(TVENDOR.records(), 3);
}

// A writer adds a vendor and a line in each transaction; copies of the two files taken
// meanwhile always hold as many of one as of the other.
TEST_F(BackupTest, FilesAreCopiedFromOneSnapshot) {
  std::atomic<bool> stop{false};
  std::atomic<int> done{0};
  std::thread writer([&] {
    while (!stop) {
      klv::db::Transaction tx;
      if (tx.begin(5, {&TVENDOR, &TLINE}) != 0) continue;
      add_vendor("paired");
      TLINE.clear();
      TL.InvoiceID = 1;
      TL.Item = "paired";
      if (TLINE.add() == 0 && tx.commit() == 0) ++done;
    }
    klv::db::release_thread();
  });
  while (done < 3) std::this_thread::yield();
  const fs::path folder = dir / "bak";
  std::vector<fs::path> made;
  for (int i = 0; i < 4; ++i) {
    fs::path p;
    EXPECT_EQ(klv::db::backup_files_generation({&TVENDOR, &TLINE}, folder, "invoices", 2, &p), 0)
        << klv::db::error();
    made.push_back(p);
    EXPECT_EQ(query(p, "PRAGMA integrity_check"), "ok");
    const std::string vendors = query(p, "SELECT count(*) FROM TVENDOR");
    EXPECT_NE(vendors, "0");
    EXPECT_EQ(vendors, query(p, "SELECT count(*) FROM TLINE")) << i;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(klv::db::backup_generations(folder, "invoices"), (std::vector<fs::path>{made[2], made[3]}));
}

// A backup written beside the caller holds the files as they were when it started, while
// the caller goes on writing them; the oldest generations go once it is finished. A table
// that is missing fails the start itself, with no file and nothing to wait for.
TEST_F(BackupTest, ABackupBesideTheCallerHoldsTheFilesAsAtItsStart) {
  const fs::path folder = dir / "beside";
  add_vendor("before");
  for (int i = 0; i < 3; ++i) {
    klv::db::BackupBeside backup;
    ASSERT_EQ(backup.start({&TVENDOR, &TLINE}, folder, "open", 2), 0) << klv::db::error();
    // Written at once, in a transaction of the caller's: not in the copy.
    klv::db::Transaction tx;
    ASSERT_EQ(tx.begin(5, {&TVENDOR}), 0);
    add_vendor("after");
    ASSERT_EQ(tx.commit(), 0);
    EXPECT_EQ(backup.finish(), 0) << klv::db::error();
    const auto made = klv::db::backup_generations(folder, "open");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(query(made.back(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(query(made.back(), "SELECT count(*) FROM TVENDOR"), std::to_string(1 + i)) << i;
  }
  EXPECT_EQ(klv::db::backup_generations(folder, "open").size(), 2u);

  klv::db::BackupBeside missing;
  EXPECT_EQ(klv::db::remove_table(TLINE), 0);
  EXPECT_EQ(missing.start({&TVENDOR, &TLINE}, folder, "broken", 2), klv::db::FileNotFound);
  EXPECT_TRUE(klv::db::backup_generations(folder, "broken").empty());
  for (const auto& e : fs::directory_iterator(folder)) EXPECT_EQ(e.path().extension(), ".db") << e.path();
  EXPECT_EQ(missing.finish(), klv::db::FileNotFound);
}

TEST_F(BackupTest, BytesAndEmpty) {
  for (int i = 0; i < 3; ++i) add_vendor("v");
  EXPECT_EQ(klv::db::bytes(TVENDOR), 3 * static_cast<std::int64_t>(sizeof(TVENDOR_Record)));
  {
    klv::db::Transaction tx;
    ASSERT_EQ(tx.begin(5, {&TVENDOR}), 0);
    ASSERT_EQ(klv::db::empty(TVENDOR), 0) << klv::db::error();
    EXPECT_EQ(TVENDOR.records(), 0);
  }  // rolled back
  EXPECT_EQ(TVENDOR.records(), 3);
  ASSERT_EQ(klv::db::empty(TVENDOR), 0);
  EXPECT_EQ(klv::db::bytes(TVENDOR), 0);
  TVENDOR.clear();
  ASSERT_EQ(TVENDOR.set(), 0);
  EXPECT_EQ(TVENDOR.next(), klv::db::RecordNotAvailable);
  EXPECT_EQ(TLINE.records(), 0);
}

}  // namespace
}  // namespace dbtest

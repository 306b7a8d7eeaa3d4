// Backups of the company database while other connections write, and their generations.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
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

bool on_server() { return !server_socket().empty(); }

// The first column of the first row of a query on the thread's connection.
std::string server_query(const std::string& sql) {
  klv::db::Statement& s = klv::db::connection().prepare(sql);
  std::string out = s.step() ? std::string(s.column_text(0)) : std::string();
  s.reset();
  return out;
}

// The generations of `stem`: the files of `folder`, or on a server the backups kept inside
// the company database.
std::vector<std::string> generations(const fs::path& folder, std::string_view stem) {
  std::vector<std::string> out;
  if (on_server()) return klv::db::server_backups(stem);
  for (const fs::path& f : klv::db::backup_generations(folder, stem)) out.push_back(f.string());
  return out;
}

// The rows of `table` in a generation of generations().
std::string rows_in(const std::string& generation, const std::string& table) {
  if (on_server()) return server_query("SELECT count(*) FROM \"_klv_backup_" + generation + "\".\"" + table + "\"");
  return query(generation, ("SELECT count(*) FROM " + table).c_str());
}

// A generation's own check: the file's integrity check, or on a server that its tables are there.
std::string sound(const std::string& generation) {
  if (on_server())
    return server_query("SELECT CASE WHEN count(*) > 0 THEN 'ok' END FROM pg_class c JOIN pg_namespace n ON n.oid = "
                        "c.relnamespace WHERE n.nspname = '_klv_backup_" + generation + "'");
  return query(generation, "PRAGMA integrity_check");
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

// On a server the generations are kept inside the company database, each named as the
// file would be, and the folder is not used.
TEST_F(BackupTest, GenerationsKeepTheNewest) {
  const fs::path folder = dir / "backups";
  std::vector<std::string> made;
  for (int i = 0; i < 5; ++i) {
    add_vendor("vendor " + std::to_string(i));
    fs::path p;
    ASSERT_EQ(klv::db::backup_generation(folder, "company", 3, &p), 0) << klv::db::error();
    made.push_back(p.string());
  }
  EXPECT_EQ(fs::exists(folder), !on_server());
  if (!on_server()) {
    // Other files in the folder are not generations and are never removed.
    std::ofstream(folder / "company-notes.db") << "x";
  }
  EXPECT_TRUE(klv::db::backup_generations(dir / "elsewhere", "company").empty());
  const auto kept = generations(folder, "company");
  ASSERT_EQ(kept, (std::vector<std::string>{made[2], made[3], made[4]}));
  EXPECT_EQ(rows_in(kept.back(), "TVENDOR"), "5");
  EXPECT_EQ(rows_in(kept.front(), "TVENDOR"), "3");
  EXPECT_TRUE(generations(folder, "compan").empty());
  if (!on_server()) {
    EXPECT_TRUE(fs::exists(folder / "company-notes.db"));
  }
  ASSERT_EQ(klv::db::backup_generation(folder, "company", 0), 0);  // at least one is kept
  EXPECT_EQ(generations(folder, "company").size(), 1u);
}

// What a restore reads back: the backup, opened as a company database of its own, holds
// every row at its position with its values, and its keys read in their orders (on the
// server too, whose backup is written row by row into such a file).
// Eight stations (processes) back up into one folder at once, five generations each: every
// backup gets a name of its own (two in the same millisecond never write one file), and
// each is a whole copy. A server keeps ten of them at most, whatever count is asked (each
// made at the same moment as another station's may leave one more, which the next drops:
// a take sees the generations committed before its own, so the last takes of stations
// running side by side leave at most one more each).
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
      std::ofstream names(dir / ("names-" + std::to_string(s)));
      for (int i = 0; i < kEach; ++i) {
        fs::path name;
        if (int rc = klv::db::backup_generation(folder, "company", 1000, &name); rc != 0) ::_exit(rc);
        names << name.filename().string() << '\n';
      }
      names.close();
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
  ASSERT_EQ(klv::db::Database::open(path), 0);
  std::set<std::string> named;
  for (int s = 0; s < kStations; ++s) {
    std::ifstream names(dir / ("names-" + std::to_string(s)));
    for (std::string line; std::getline(names, line);) named.insert(line);
  }
  EXPECT_EQ(named.size(), static_cast<std::size_t>(kStations * kEach));
  const auto made = generations(folder, "company");
  if (on_server()) {
    EXPECT_GE(made.size(), 10u);
    EXPECT_LE(made.size(), static_cast<std::size_t>(10 + kStations - 1));
  } else {
    EXPECT_EQ(made.size(), static_cast<std::size_t>(kStations * kEach));
  }
  for (const std::string& f : made) EXPECT_EQ(rows_in(f, "TVENDOR"), "1") << f;
  EXPECT_EQ(files_ending(folder, ".partial"), 0);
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
  std::vector<std::string> made;
  for (int i = 0; i < 4; ++i) {
    fs::path p;
    EXPECT_EQ(klv::db::backup_files_generation({&TVENDOR, &TLINE}, folder, "invoices", 2, &p), 0)
        << klv::db::error();
    made.push_back(p.string());
    EXPECT_EQ(sound(p.string()), "ok");
    const std::string vendors = rows_in(p.string(), "TVENDOR");
    EXPECT_NE(vendors, "0");
    EXPECT_EQ(vendors, rows_in(p.string(), "TLINE")) << i;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(generations(folder, "invoices"), (std::vector<std::string>{made[2], made[3]}));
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
    const auto made = generations(folder, "open");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(sound(made.back()), "ok");
    EXPECT_EQ(rows_in(made.back(), "TVENDOR"), std::to_string(1 + i)) << i;
  }
  EXPECT_EQ(generations(folder, "open").size(), 2u);

  klv::db::BackupBeside missing;
  EXPECT_EQ(klv::db::remove_table(TLINE), 0);
  EXPECT_EQ(missing.start({&TVENDOR, &TLINE}, folder, "broken", 2), klv::db::FileNotFound);
  EXPECT_TRUE(generations(folder, "broken").empty());
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    EXPECT_EQ(it->path().extension(), ".db") << it->path();
  EXPECT_EQ(missing.finish(), klv::db::FileNotFound);
}

// A generation taken while the caller's own transaction is open holds committed rows only
// (on a server it is then made on a connection of its own).
TEST_F(BackupTest, AGenerationTakenInsideATransactionHoldsCommittedRowsOnly) {
  add_vendor("committed");
  const fs::path folder = dir / "backups";
  klv::db::Transaction tx;
  ASSERT_EQ(tx.begin(5, {&TVENDOR}), 0);
  add_vendor("not yet");
  fs::path made;
  ASSERT_EQ(klv::db::backup_files_generation({&TVENDOR}, folder, "open", 5, &made), 0) << klv::db::error();
  ASSERT_EQ(klv::db::backup_generation(folder, "whole", 5), 0) << klv::db::error();
  ASSERT_EQ(tx.commit(), 0);
  EXPECT_EQ(rows_in(made.string(), "TVENDOR"), "1");
  const auto whole = generations(folder, "whole");
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(rows_in(whole.front(), "TVENDOR"), "1");
  EXPECT_EQ(TVENDOR.records(), 2);
}

// A digest of every table of the company (the layer's bookkeeping left out): its rows in
// one order.
std::map<std::string, std::string> table_digests() {
  klv::db::Connection& c = klv::db::connection();
  std::vector<std::string> tables;
  klv::db::Statement& list = c.prepare(c.dialect().list_tables);
  while (list.step()) tables.emplace_back(list.column_text(0));
  list.reset();
  std::map<std::string, std::string> out;
  for (const std::string& t : tables) {
    if (t == "_klv_reserved") continue;  // numbers held by running programs
    out[t] = server_query("SELECT count(*) || ':' || COALESCE(md5(string_agg(CAST(t AS TEXT), '|' ORDER BY CAST(t AS TEXT))), '') "
                          "FROM \"" + t + "\" AS t");
  }
  return out;
}

// A backup kept inside a server's company database is restored: after vendors and lines
// were added, changed and removed (a table made anew among them, its positions numbered
// from the start again), every table equals what it was, and the company goes on adding.
TEST_F(BackupTest, AServerBackupIsRestoredWhole) {
  if (!on_server()) GTEST_SKIP() << "the backups of a database file are files";
  add_vendor("Alpha", 100, "A1");
  add_vendor("Beta", 200, "B1");
  for (int i = 1; i <= 3; ++i) {
    TLINE.clear();
    TL.InvoiceID = 1;
    TL.Item = "line";
    ASSERT_EQ(TLINE.add(), 0);
  }
  const auto before = table_digests();
  fs::path made;
  ASSERT_EQ(klv::db::backup_generation(dir / "backups", "company", 5, &made), 0) << klv::db::error();
  ASSERT_EQ(klv::db::server_backups("company"), std::vector<std::string>{made.string()});

  add_vendor("Gamma");
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  TV.VendorName = "Alpha changed";
  ASSERT_EQ(TVENDOR.put(), 0);
  TVENDOR.clear();
  TV.VendorID = 2;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  ASSERT_EQ(TVENDOR.remove(), 0);
  ASSERT_EQ(klv::db::remove_table(TLINE), 0);
  ASSERT_EQ(TLINE.records(), 0);  // made again, empty
  ASSERT_NE(table_digests(), before);

  ASSERT_EQ(klv::db::restore_backup(made.string()), 0) << klv::db::error();
  EXPECT_EQ(table_digests(), before);
  TVENDOR.clear();
  TV.SortCode = "B1";
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeySortCode), 0);
  EXPECT_EQ(TV.VendorName.clipped(), "Beta");
  EXPECT_EQ(add_vendor("Delta"), 3u);  // numbered on from the restored vendors
  TLINE.clear();
  TL.InvoiceID = 1;
  TL.Item = "after";
  EXPECT_EQ(TLINE.add(), 0) << klv::db::error();  // positions go on past the restored lines
  EXPECT_EQ(TLINE.records(), 4);
}

// A server's generation holds a table empty in its snapshot without a copy of it, and puts
// it back empty; the generation pushed out beyond the count kept is refilled as the new one
// (its tables kept, their rows replaced). Each restore gives back every table's raw rows as
// they were, those empty then and those with rows, whether the generation was made anew,
// refilled, or made by an earlier version of the backup (every table copied, empty or not).
TEST_F(BackupTest, AServerGenerationRestoresItsEmptyTablesEmptyAndIsRefilledWhenPushedOut) {
  if (!on_server()) GTEST_SKIP() << "the backups of a database file are files";
  const fs::path folder = dir / "backups";
  auto add_line = [](const char* item) {
    TLINE.clear();
    TL.InvoiceID = 1;
    TL.Item = item;
    ASSERT_EQ(TLINE.add(), 0) << klv::db::error();
  };
  auto schema_oid = [](const std::string& name) {
    return server_query("SELECT oid FROM pg_namespace WHERE nspname = '_klv_backup_" + name + "'");
  };
  auto copied = [](const std::string& name, const char* table) {
    return server_query("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
                        "'_klv_backup_" + name + "' AND c.relname = '" + table + "'");
  };
  auto take = [&] {
    fs::path made;
    EXPECT_EQ(klv::db::backup_generation(folder, "company", 1, &made), 0) << klv::db::error();
    return made.string();
  };
  // Puts `name` back after a change of every table and expects the rows of `then`.
  auto restores = [&](const std::string& name, const std::map<std::string, std::string>& then) {
    add_vendor("after");
    add_line("after");
    ASSERT_NE(table_digests(), then);
    ASSERT_EQ(klv::db::restore_backup(name), 0) << klv::db::error();
    EXPECT_EQ(table_digests(), then);
  };

  // Made anew: vendors with rows, no line.
  add_vendor("Alpha", 100, "A1");
  add_vendor("Beta", 200, "B1");
  ASSERT_EQ(TLINE.records(), 0);
  const auto empty_lines = table_digests();
  const std::string first = take();
  EXPECT_EQ(copied(first, "TVENDOR"), "1");
  EXPECT_EQ(copied(first, "TLINE"), "0") << "an empty table is not made";
  const std::vector<std::string> tables = klv::db::server_backup_tables(first);
  EXPECT_NE(std::find(tables.begin(), tables.end(), "TLINE"), tables.end());
  EXPECT_NE(std::find(tables.begin(), tables.end(), "TVENDOR"), tables.end());
  restores(first, empty_lines);

  // Refilled: the first generation pushed out becomes the second, lines copied into it.
  add_line("one");
  add_line("two");
  const auto with_lines = table_digests();
  const std::string first_oid = schema_oid(first);
  const std::string second = take();
  EXPECT_EQ(klv::db::server_backups("company"), std::vector<std::string>{second});
  EXPECT_EQ(schema_oid(second), first_oid);
  EXPECT_EQ(copied(second, "TLINE"), "1");
  restores(second, with_lines);

  // Refilled again with the lines emptied meanwhile: the kept copy of the lines is emptied.
  ASSERT_EQ(klv::db::empty(TLINE), 0);
  const auto emptied = table_digests();
  const std::string third = take();
  EXPECT_EQ(schema_oid(third), first_oid);
  restores(third, emptied);

  // A generation of an earlier version (a copy of each table, the empty one too), made as
  // the owner made it a minute before, restores; the next take refills it.
  ASSERT_EQ(klv::db::empty(TLINE), 0);
  const auto earlier_rows = table_digests();
  const std::string earlier = server_query(
      "SELECT 'company-' || to_char(clock_timestamp() - interval '1 minute', 'YYYYMMDD-HH24MISS-MS')");
  const std::string schema = "\"_klv_backup_" + earlier + "\"";
  klv::db::connection().exec("CREATE SCHEMA " + schema);
  for (const char* t : {"TVENDOR", "TLINE"})
    klv::db::connection().exec("CREATE TABLE " + schema + ".\"" + t + "\" AS SELECT * FROM \"" + t + "\"");
  EXPECT_EQ(copied(earlier, "TLINE"), "1");
  restores(earlier, earlier_rows);
  for (const std::string& gone : klv::db::server_backups("company"))
    if (gone != earlier) klv::db::connection().exec("DROP SCHEMA \"_klv_backup_" + gone + "\" CASCADE");
  const std::string earlier_oid = schema_oid(earlier);
  const auto before_refill = table_digests();
  const std::string refilled = take();
  EXPECT_EQ(schema_oid(refilled), earlier_oid);
  EXPECT_EQ(klv::db::server_backups("company"), std::vector<std::string>{refilled});
  restores(refilled, before_refill);
}

// A backup of some files restores those files only; a backup whose copy no longer has the
// file's columns, or that does not exist, restores nothing.
TEST_F(BackupTest, AServerBackupOfFilesRestoresThoseFilesOrNothing) {
  if (!on_server()) GTEST_SKIP() << "the backups of a database file are files";
  add_vendor("Alpha");
  TLINE.clear();
  TL.InvoiceID = 1;
  TL.Item = "line";
  ASSERT_EQ(TLINE.add(), 0);
  fs::path made;
  ASSERT_EQ(klv::db::backup_files_generation({&TLINE}, dir / "backups", "lines", 5, &made), 0) << klv::db::error();
  klv::db::BackupBeside beside;
  ASSERT_EQ(beside.start({&TVENDOR, &TLINE}, dir / "backups", "both", 5), 0) << klv::db::error();
  ASSERT_EQ(beside.finish(), 0);
  const std::vector<std::string> both = klv::db::server_backups("both");
  ASSERT_EQ(both.size(), 1u);

  add_vendor("Beta");
  ASSERT_EQ(klv::db::empty(TLINE), 0);
  ASSERT_EQ(klv::db::restore_backup(made.string()), 0) << klv::db::error();
  EXPECT_EQ(TLINE.records(), 1);
  EXPECT_EQ(TVENDOR.records(), 2);  // not in that backup

  ASSERT_EQ(klv::db::empty(TLINE), 0);
  klv::db::connection().exec("ALTER TABLE \"_klv_backup_" + both.front() + "\".\"TLINE\" ADD COLUMN \"extra\" BIGINT");
  EXPECT_EQ(klv::db::restore_backup(both.front()), klv::db::InvalidFile);
  EXPECT_EQ(TVENDOR.records(), 2);
  EXPECT_EQ(TLINE.records(), 0);
  EXPECT_EQ(klv::db::restore_backup("lines-20000101-000000-000"), klv::db::FileNotFound);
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

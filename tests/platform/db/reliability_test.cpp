// Transactions, other stations, killed processes and files that are not company databases.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/db/errors.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ULong vendor_count() { return static_cast<ULong>(TVENDOR.records()); }

TEST_F(DbTest, TransactionCommitAndRollback) {
  add_vendor("before");
  ASSERT_EQ(db::logout(1, TVENDOR, TLINE), 0);
  EXPECT_TRUE(db::in_transaction());
  EXPECT_EQ(db::logout(1, TVENDOR), db::TransactionActive);
  add_vendor("inside");
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  TV.VendorName = "changed inside";
  ASSERT_EQ(TVENDOR.put(), 0);
  // Another station sees nothing of it yet.
  std::string seen;
  std::thread([&] {
    TVENDOR.clear();
    TV.VendorID = 1;
    TVENDOR.get(TVENDOR.KeyVendorID);
    seen = TV.VendorName.clipped() + "/" + std::to_string(TVENDOR.records());
    db::release_thread();
  }).join();
  EXPECT_EQ(seen, "before/1");
  ASSERT_EQ(db::rollback(), 0);
  EXPECT_FALSE(db::in_transaction());
  EXPECT_EQ(vendor_count(), 1u);
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorName, "before");

  // Opened in one procedure, committed by another on the same thread.
  auto open_it = [] { return db::logout(5, TVENDOR); };
  auto write_it = [] { add_vendor("kept"); };
  auto commit_it = [] { return db::commit(); };
  ASSERT_EQ(open_it(), 0);
  write_it();
  ASSERT_EQ(commit_it(), 0);
  EXPECT_EQ(vendor_count(), 2u);
  EXPECT_EQ(db::commit(), db::NoTransaction);
  EXPECT_EQ(db::rollback(), db::NoTransaction);
}

// A form's record read before a transaction it had no part in (a line form's save over
// another file, refused and rolled back) is still the file's current record after the
// rollback: its change is written, or refused as changed when another station changed it
// meanwhile. A record the transaction wrote is forgotten, its row and version undone.
TEST_F(DbTest, ARollbackKeepsTheRecordsReadBeforeItsTransactionThatItNeitherMovedNorWrote) {
  const ULong id = add_vendor("order");
  auto read = [id] {
    TVENDOR.clear();
    TV.VendorID = id;
    ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  };
  auto rolled_back_elsewhere = [] {
    ASSERT_EQ(db::logout(1, TLINE), 0);
    TLINE.clear();
    TL.InvoiceID = 9;
    TL.Item = "refused line";
    ASSERT_EQ(TLINE.add(), 0);
    ASSERT_EQ(db::rollback(), 0);
  };
  auto stored = [id] {
    std::string name;
    std::thread([&] {
      TVENDOR.clear();
      TV.VendorID = id;
      if (TVENDOR.get(TVENDOR.KeyVendorID) == 0) name = TV.VendorName.clipped();
      db::release_thread();
    }).join();
    return name;
  };

  // Nothing changed it meanwhile: the change is written.
  read();
  rolled_back_elsewhere();
  TV.VendorName = "order, changed";
  EXPECT_EQ(TVENDOR.put(), 0);
  EXPECT_EQ(stored(), "order, changed");
  EXPECT_EQ(TLINE.records(), 0);

  // Another station changed it meanwhile: refused as changed, not as gone, and kept.
  read();
  std::thread([id] {
    TVENDOR.clear();
    TV.VendorID = id;
    ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
    TV.VendorName = "received elsewhere";
    ASSERT_EQ(TVENDOR.put(), 0);
    db::release_thread();
  }).join();
  rolled_back_elsewhere();
  TV.VendorName = "order, changed again";
  EXPECT_EQ(TVENDOR.put(), db::RecordChanged);
  EXPECT_EQ(stored(), "received elsewhere");

  // Written inside the transaction: forgotten by its rollback.
  read();
  ASSERT_EQ(db::logout(1, TVENDOR), 0);
  TV.VendorName = "inside";
  ASSERT_EQ(TVENDOR.put(), 0);
  ASSERT_EQ(db::rollback(), 0);
  TV.VendorName = "after";
  EXPECT_EQ(TVENDOR.put(), db::RecordNotAvailable);
  EXPECT_EQ(stored(), "received elsewhere");
}

TEST_F(DbTest, WritesToFilesOutsideTheTransactionStandOnTheirOwn) {
  for (const char* item : {"keep", "change", "drop"}) {
    TLINE.clear();
    TL.InvoiceID = 1;
    TL.Item = item;
    ASSERT_EQ(TLINE.add(), 0);
  }
  ASSERT_EQ(db::logout(1, TVENDOR), 0);
  add_vendor("listed");
  TLINE.clear();
  TL.InvoiceID = 2;
  TL.Item = "added outside";
  ASSERT_EQ(TLINE.add(), 0);
  TLINE.clear();
  TL.Item = "change";
  ASSERT_EQ(TLINE.get(TLINE.KeyItem), 0);
  TL.Item = "changed";
  ASSERT_EQ(TLINE.put(), 0);
  TL.Item = "drop";
  ASSERT_EQ(TLINE.get(TLINE.KeyItem), 0);
  ASSERT_EQ(TLINE.remove(), 0);
  ASSERT_EQ(db::rollback(), 0);

  EXPECT_EQ(TVENDOR.records(), 0);  // the listed file's write is undone
  std::vector<std::string> items;
  TLINE.set(TLINE.KeyLine);
  while (TLINE.next() == 0) items.push_back(std::to_string(TL.InvoiceID) + ":" + TL.Item.clipped());
  EXPECT_EQ(items, (std::vector<std::string>{"1:keep", "1:changed", "2:added outside"}));
  // The row added outside is an ordinary row: it can be changed again.
  TLINE.clear();
  TL.Item = "added outside";
  ASSERT_EQ(TLINE.get(TLINE.KeyItem), 0);
  TL.Item = "again";
  EXPECT_EQ(TLINE.put(), 0);
}

TEST_F(DbTest, TransactionThatCannotStartInTimeReturnsAnError) {
  add_vendor("x");
  std::atomic<int> stage{0};
  std::thread other([&] {
    EXPECT_EQ(db::logout(1, TVENDOR), 0);
    add_vendor("held");
    stage = 1;
    while (stage != 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    db::rollback();
    db::release_thread();
  });
  while (stage != 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(db::logout(0.2, TVENDOR), db::FileLocked);
  auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(waited, std::chrono::milliseconds(150));
  EXPECT_FALSE(db::in_transaction());
  // The caller goes on without it: reading works meanwhile.
  EXPECT_EQ(vendor_count(), 1u);
  stage = 2;
  other.join();
  EXPECT_EQ(db::logout(1, TVENDOR), 0);
  EXPECT_EQ(db::commit(), 0);
}

TEST_F(DbTest, RecordChangedByAnotherStationOnThreads) {
  add_vendor("original", 100);
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  std::thread([&] {
    TVENDOR.clear();
    TV.VendorID = 1;
    ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
    TV.VendorName = "other station";
    ASSERT_EQ(TVENDOR.put(), 0);
    db::release_thread();
  }).join();
  TV.VendorName = "mine";
  EXPECT_EQ(TVENDOR.put(), db::RecordChanged);
  EXPECT_EQ(TVENDOR.error(), "Record Changed By Another Station (89)");
  EXPECT_EQ(TVENDOR.remove(), db::RecordChanged);
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorName, "other station");
  // Read again, the change goes through.
  TV.VendorName = "mine";
  EXPECT_EQ(TVENDOR.put(), 0);
}

// Runs `child` in a forked process (the database closed around the fork); returns its
// exit status.
template <class Fn>
pid_t fork_child(Fn child) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = child();
    ::_exit(rc);
  }
  return pid;
}

TEST_F(DbTest, TwoProcessesChangingTheSameRow) {
  add_vendor("original");
  db::Database::close();
  int to_child[2], to_parent[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(to_parent), 0);
  pid_t pid = fork_child([&] {
    if (db::Database::open(path) != 0) return 100;
    TVENDOR.clear();
    TV.VendorID = 1;
    if (TVENDOR.get(TVENDOR.KeyVendorID) != 0) return 101;
    char c = 'r';
    if (::write(to_parent[1], &c, 1) != 1) return 102;
    if (::read(to_child[0], &c, 1) != 1) return 103;
    TV.VendorName = "child";
    return TVENDOR.put();
  });
  ASSERT_EQ(db::Database::open(path), 0);
  char c;
  ASSERT_EQ(::read(to_parent[0], &c, 1), 1);
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  TV.VendorName = "parent";
  ASSERT_EQ(TVENDOR.put(), 0);
  ASSERT_EQ(::write(to_child[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), db::RecordChanged);
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorName, "parent");
  for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) ::close(fd);
}

TEST_F(DbTest, KilledInTheMiddleOfATransactionLosesNothingCommitted) {
  db::Database::close();
  int to_parent[2];
  ASSERT_EQ(::pipe(to_parent), 0);
  pid_t pid = fork_child([&] {
    if (db::Database::open(path) != 0) return 100;
    if (db::logout(5, TVENDOR, TLINE) != 0) return 101;
    for (int i = 0; i < 50; ++i) add_vendor("committed " + std::to_string(i), i);
    if (db::commit() != 0) return 102;
    for (int i = 0; i < 50; ++i) {  // committed one by one, without a transaction
      TLINE.clear();
      TL.InvoiceID = 1;
      TL.Item = "line";
      if (TLINE.add() != 0) return 103;
    }
    if (db::logout(5, TVENDOR, TLINE) != 0) return 104;
    for (int i = 0; i < 500; ++i) add_vendor("uncommitted " + std::to_string(i));
    TVENDOR.clear();
    TV.VendorID = 1;
    TVENDOR.get(TVENDOR.KeyVendorID);
    TV.VendorName = "changed, not committed";
    TVENDOR.put();
    TLINE.set(TLINE.KeyLine);
    while (TLINE.next() == 0) TLINE.remove();
    char c = 'k';
    if (::write(to_parent[1], &c, 1) != 1) return 105;
    for (;;) ::pause();
  });
  char c;
  ASSERT_EQ(::read(to_parent[0], &c, 1), 1);
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  EXPECT_EQ(TVENDOR.records(), 50);
  EXPECT_EQ(TLINE.records(), 50);
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorName, "committed 0");
  // The database is writable again at once: the dead station's lock is gone.
  EXPECT_EQ(db::logout(1, TVENDOR), 0);
  add_vendor("after");
  EXPECT_EQ(db::commit(), 0);
  ::close(to_parent[0]);
  ::close(to_parent[1]);
}

TEST_F(DbTest, FilesThatAreNotCompanyDatabasesAreRefusedAndLeftAlone) {
  db::Database::close();
  auto check_refused = [&](const std::string& p, std::initializer_list<int> codes) {
    std::string before = slurp(p);
    int rc = db::Database::open(p);
    EXPECT_TRUE(std::find(codes.begin(), codes.end(), rc) != codes.end()) << p << " gave " << rc << " " << db::error();
    EXPECT_FALSE(db::Database::is_open());
    if (rc == 0) {  // a damage found only on reading
      EXPECT_NE(TVENDOR.records(), 0);
      db::Database::close();
    }
    EXPECT_EQ(slurp(p), before) << p << " was modified";
  };
  // A text file.
  std::string text = (dir / "notes.txt").string();
  std::ofstream(text) << "Vendor list\nAcme\n" << std::string(5000, 'x');
  check_refused(text, {db::InvalidFile});
  EXPECT_FALSE(db::Database::is_company_file(text));
  EXPECT_TRUE(db::Database::is_company_file(path));
  // Another program's SQLite database.
  std::string other = (dir / "other.db").string();
  {
    sqlite3* h;
    sqlite3_open(other.c_str(), &h);
    sqlite3_exec(h, "CREATE TABLE t(a); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  check_refused(other, {db::InvalidFile});
  EXPECT_EQ(db::error(), "Invalid Data File (47)");
  // A damaged company database: its header overwritten.
  ASSERT_EQ(db::Database::open(path), 0);
  for (int i = 0; i < 200; ++i) add_vendor("v" + std::to_string(i));
  db::Database::close();
  std::string damaged = (dir / "damaged.db").string();
  {
    std::string bytes = slurp(path);
    ASSERT_GT(bytes.size(), 4096u);
    for (std::size_t i = 0; i < 100; ++i) bytes[i] = static_cast<char>(0xA5);
    std::ofstream(damaged, std::ios::binary) << bytes;
  }
  check_refused(damaged, {db::InvalidFile, db::DriverError});
  // A company database whose table pages are overwritten.
  std::string broken = (dir / "broken.db").string();
  {
    std::string bytes = slurp(path);
    for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    std::ofstream(broken, std::ios::binary) << bytes;
  }
  {
    std::string before = slurp(broken);
    int rc = db::Database::open(broken);
    if (rc == 0) {
      EXPECT_EQ(TVENDOR.records(), -1);
      EXPECT_TRUE(TVENDOR.errorcode() == db::DriverError || TVENDOR.errorcode() == db::InvalidFile);
      db::Database::close();
    } else {
      EXPECT_TRUE(rc == db::DriverError || rc == db::InvalidFile) << rc;
    }
    EXPECT_EQ(slurp(broken), before);
  }
  // A missing file when creating is not allowed.
  db::OpenOptions no_create;
  no_create.create = false;
  EXPECT_EQ(db::Database::open((dir / "missing.db").string(), no_create), db::FileNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
}

TEST_F(DbTest, OpeningAddsMissingColumnsAndKeepsForeignOnes) {
  db::Database::close();
  std::string old = (dir / "old.db").string();
  {
    sqlite3* h;
    sqlite3_open(old.c_str(), &h);
    // An older layout of the file: fewer columns and a column this program does not know.
    sqlite3_exec(h,
                 "PRAGMA application_id=1263294020;"
                 "CREATE TABLE TVENDOR(_pos INTEGER PRIMARY KEY AUTOINCREMENT, _ver INTEGER NOT NULL DEFAULT 1,"
                 " VendorID INTEGER NOT NULL DEFAULT 0, VendorName TEXT NOT NULL DEFAULT '', Extra TEXT);"
                 "INSERT INTO TVENDOR(VendorID, VendorName, Extra) VALUES (7, 'Old Vendor', 'keep me');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  ASSERT_EQ(db::Database::open(old), 0) << db::error();
  TVENDOR.clear();
  TV.VendorID = 7;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorName, "Old Vendor");
  EXPECT_EQ(TV.Balance.units(), 0);
  TV.Balance = 5;
  ASSERT_EQ(TVENDOR.put(), 0);
  db::Database::close();
  sqlite3* h;
  sqlite3_open(old.c_str(), &h);
  sqlite3_stmt* st;
  sqlite3_prepare_v2(h, "SELECT Extra, Balance FROM TVENDOR WHERE VendorID=7", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "keep me");
  EXPECT_EQ(sqlite3_column_int64(st, 1), 500);
  sqlite3_finalize(st);
  // Rows that break a unique key of the definition: the key cannot be built.
  sqlite3_exec(h,
               "DROP INDEX TVENDOR_KeyVendorID;"
               "INSERT INTO TVENDOR(VendorID, VendorName) VALUES (7, 'Second Seven');"
               "DELETE FROM _klv_schema;",
               nullptr, nullptr, nullptr);
  sqlite3_close(h);
  EXPECT_EQ(db::Database::open(old), db::KeysMustBeRebuilt);
  EXPECT_NE(db::driver_error().find("TVENDOR_KeyVendorID"), std::string::npos) << db::driver_error();
}

}  // namespace
}  // namespace dbtest

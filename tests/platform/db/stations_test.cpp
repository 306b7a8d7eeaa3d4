// Stations writing one company: a read done before the other station's commit leaves
// nothing open that makes the next write fail at once; writers waiting for the lock are
// served in the order they came (the company file's queue of writers), six writing at
// once all finish with nothing lost, and a long wait is told in the data layer's window.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/errors.hpp"
#include "platform/db/server_wait.hpp"
#include "platform/db/totals.hpp"
#include "platform/db/write_queue.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

void line(Long invoice, long cents) {
  TLINE.clear();
  TL.InvoiceID = invoice;
  TL.Item = "nail";
  TL.Amount.set_units(cents);
  ASSERT_EQ(TLINE.add(), 0);
}

// The first group's total alone, as a window shows one batch's count and sum.
long first_total() {
  db::Totals t(TLINE);
  t.by("InvoiceID").sum("Amount");
  if (t.open() != 0 || t.next() != 0) return -1;
  return static_cast<long>(TL.Amount.units());
}

void send(int fd, char c) { ASSERT_EQ(::write(fd, &c, 1), 1); }
char receive(int fd) {
  char c = 0;
  return ::read(fd, &c, 1) == 1 ? c : '\0';
}

// Each round: this station reads a total, the other station commits a row and then holds
// the write lock a moment; this station's write (on its own, then a transaction) waits
// for the lock and goes through. It failed at once with "File Is Locked (32)": the total's
// statement held its read snapshot, and the engine refuses a snapshot older than the last
// commit, and any write while another holds the lock, without waiting.
TEST_F(DbTest, AWriteAfterAReadWaitsForAnotherStationsLockInsteadOfFailing) {
  add_vendor("mine");
  line(1, 100);
  line(2, 50);
  db::Database::close();
  int to_child[2], to_parent[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(to_parent), 0);
  constexpr int kRounds = 2;
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 0;
    if (db::Database::open(path) != 0) ::_exit(100);
    for (int round = 0; round < 2 * kRounds && rc == 0; ++round) {
      char c = 0;
      if (::read(to_child[0], &c, 1) != 1) ::_exit(101);
      TLINE.clear();
      TL.InvoiceID = 9;
      TL.Item = "other";
      if (TLINE.add() != 0) rc = 102;
      if (rc == 0 && db::logout(5, TLINE) != 0) rc = 103;
      if (rc == 0) {
        TLINE.clear();
        TL.InvoiceID = 9;
        TL.Item = "held";
        if (TLINE.add() != 0) rc = 104;
        c = 'h';
        if (::write(to_parent[1], &c, 1) != 1) rc = 105;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (db::commit() != 0) rc = 106;
      }
    }
    db::Database::close();
    ::_exit(rc);
  }
  ASSERT_GT(pid, 0);
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // A write of its own.
    ASSERT_EQ(first_total(), 100);
    send(to_child[1], 'g');
    ASSERT_EQ(receive(to_parent[0]), 'h');
    TVENDOR.clear();
    TV.VendorID = 1;
    ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0) << TVENDOR.error();
    TV.Priority = static_cast<Short>(round + 1);
    EXPECT_EQ(TVENDOR.put(), 0) << TVENDOR.error();
    // A transaction.
    ASSERT_EQ(first_total(), 100);
    send(to_child[1], 'g');
    ASSERT_EQ(receive(to_parent[0]), 'h');
    EXPECT_EQ(db::logout(5, TVENDOR), 0) << db::error();
    if (db::in_transaction()) {
      add_vendor("in a transaction " + std::to_string(round));
      EXPECT_EQ(db::commit(), 0) << db::error();
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Nothing lost: the other station's rows and this one's.
  EXPECT_EQ(TLINE.records(), 2 + 2 * 2 * kRounds);
  EXPECT_EQ(TVENDOR.records(), 1 + kRounds);
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.Priority, kRounds);
  for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) ::close(fd);
}


// One station's write: a line of invoice `station`, numbered on, in a transaction of its own
// (with a second line) or on its own. Answers 0, or the layer's code.
int write_line(long station, bool in_transaction, int wait_seconds = 10) {
  if (in_transaction && db::logout(wait_seconds, TLINE) != 0) return db::errorcode();
  for (int n = 0; n < (in_transaction ? 2 : 1); ++n) {
    TLINE.clear();
    TL.InvoiceID = static_cast<Long>(station);
    TL.Item = "station " + std::to_string(station);
    if (const int rc = TLINE.add(); rc != 0) {
      if (in_transaction) db::rollback();
      return rc;
    }
  }
  return in_transaction ? db::commit() : 0;
}

// A station holds the write lock; four more come one after the other, each starting only
// once the one before waits in the queue, two writing in a transaction and two a single
// row. When the lock is let go they write in the order they came. The engine's own wait
// is a poll with growing sleeps, which serves the last to come first as often as not: a
// station could wait out its whole busy time-out while others kept writing.
TEST_F(DbTest, WritersWaitingForTheLockAreServedInTheOrderTheyCame) {
  if (!server_socket().empty()) GTEST_SKIP() << "the queue of writers is the company file's; the server orders its own locks";
  add_vendor("holder");
  ASSERT_EQ(db::logout(5, TVENDOR), 0) << db::error();
  add_vendor("held");
  const std::uint64_t before = db::write_queue_tickets(path);
  ASSERT_GT(before, 0u) << "the holder's transaction took its turn in the queue";
  constexpr int kWaiting = 4;
  std::vector<pid_t> stations;
  for (int s = 0; s < kWaiting; ++s) {
    const pid_t pid = ::fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
      // Each waits as long as the holder may take to see every station queued (on a loaded
      // machine under a sanitizer that is more than the usual ten seconds).
      db::OpenOptions patient;
      patient.busy_timeout_ms = 180000;
      if (db::Database::open(path, patient) != 0) ::_exit(100);
      const int rc = write_line(s + 1, s % 2 == 0, 180);
      db::Database::close();
      ::_exit(rc == 0 ? 0 : 101);
    }
    stations.push_back(pid);
    // This station waits in the queue before the next one starts (bounded, so that a queue
    // that is not there fails the test rather than hangs it).
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (db::write_queue_tickets(path) < before + static_cast<std::uint64_t>(s) + 1 &&
           std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(db::write_queue_tickets(path), before + static_cast<std::uint64_t>(s) + 1) << "station " << s + 1 << " queued";
  }
  ASSERT_EQ(db::commit(), 0) << db::error();
  for (pid_t pid : stations) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The lines in the order they were written (the row positions grow).
  std::vector<long> order;
  std::vector<std::pair<long, long>> rows;  // position, station
  TLINE.clear();
  ASSERT_EQ(TLINE.set(TLINE.KeyLine), 0);
  while (TLINE.next() == 0) rows.emplace_back(static_cast<long>(TLINE.position().record()), static_cast<long>(TL.InvoiceID));
  std::sort(rows.begin(), rows.end());
  for (const auto& r : rows)
    if (order.empty() || order.back() != r.second) order.push_back(r.second);
  EXPECT_EQ(order, (std::vector<long>{1, 2, 3, 4}));
}

// Six stations writing at once, each a mix of transactions and single rows: every one
// finishes, none is refused (no "File Is Locked (32)"), and every line it was told it saved
// is on file once.
TEST_F(DbTest, SixWritersAtOnceAllFinishWithNothingLost) {
  constexpr int kStations = 6, kRounds = 25;
  db::Database::close();
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> stations;
  for (int s = 0; s < kStations; ++s) {
    const pid_t pid = ::fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
      ::close(go[1]);
      if (db::Database::open(path) != 0) ::_exit(100);
      char c;
      if (::read(go[0], &c, 1) != 0) ::_exit(101);  // all start when the pipe closes
      int failed = 0;
      for (int round = 0; round < kRounds && failed == 0; ++round) failed = write_line(s + 1, round % 3 != 2);
      db::Database::close();
      ::_exit(failed == 0 ? 0 : failed == db::FileLocked ? 32 : 102);
    }
    stations.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t pid : stations) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "32: a write was refused as locked";
  }
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  // Two lines for each transaction, one for each single row.
  int each = 0;
  for (int round = 0; round < kRounds; ++round) each += round % 3 != 2 ? 2 : 1;
  std::vector<int> lines(kStations + 1, 0);
  std::set<long> numbers;
  TLINE.clear();
  ASSERT_EQ(TLINE.set(TLINE.KeyLine), 0);
  while (TLINE.next() == 0) {
    ASSERT_GE(TL.InvoiceID, 1);
    ASSERT_LE(TL.InvoiceID, kStations);
    ++lines[static_cast<std::size_t>(TL.InvoiceID)];
    EXPECT_TRUE(numbers.insert(static_cast<long>(TL.InvoiceID) * 1000 + static_cast<long>(TL.LineNo)).second);
  }
  for (int s = 1; s <= kStations; ++s) EXPECT_EQ(lines[static_cast<std::size_t>(s)], each) << "station " << s;
}

// A station killed (SIGKILL) in the middle of its transaction, with another waiting in the
// queue behind it: its turn ends with its process, the one behind writes, and so does the
// next one; nothing of the killed station's transaction is on file.
TEST_F(DbTest, AStationKilledInItsTurnHoldsUpNoOne) {
  if (!server_socket().empty()) GTEST_SKIP() << "the queue of writers is the company file's";
  db::Database::close();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t killed = ::fork();
  ASSERT_NE(killed, -1);
  if (killed == 0) {
    if (db::Database::open(path) != 0 || db::logout(10, TLINE) != 0) ::_exit(100);
    TLINE.clear();
    TL.InvoiceID = 9;
    TL.Item = "killed";
    if (TLINE.add() != 0) ::_exit(101);
    const char c = 'h';
    if (::write(ready[1], &c, 1) != 1) ::_exit(102);
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const std::uint64_t before = db::write_queue_tickets(path);
  const pid_t behind = ::fork();
  ASSERT_NE(behind, -1);
  if (behind == 0) {
    if (db::Database::open(path) != 0) ::_exit(100);
    const int rc = write_line(2, true);
    db::Database::close();
    ::_exit(rc == 0 ? 0 : 101);
  }
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (db::write_queue_tickets(path) < before + 1 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(::kill(killed, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  ASSERT_EQ(::waitpid(behind, &status, 0), behind);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the station behind was held up";
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  EXPECT_EQ(write_line(3, true), 0) << db::error();
  std::vector<long> on_file;
  TLINE.clear();
  ASSERT_EQ(TLINE.set(TLINE.KeyLine), 0);
  while (TLINE.next() == 0) on_file.push_back(static_cast<long>(TL.InvoiceID));
  EXPECT_EQ(on_file, (std::vector<long>{2, 2, 3, 3}));
  ::close(ready[0]);
  ::close(ready[1]);
}

// The lines of invoice `invoice` on file, counted on a connection of the test's own.
long raw_lines(const std::string& path, long invoice) {
  sqlite3* h = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(h, "SELECT count(*) FROM \"TLINE\" WHERE \"InvoiceID\" = ?", -1, &st, nullptr), SQLITE_OK)
      << sqlite3_errmsg(h);
  sqlite3_bind_int64(st, 1, invoice);
  const long n = sqlite3_step(st) == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(st, 0)) : -1;
  sqlite3_finalize(st);
  sqlite3_close(h);
  return n;
}

// Another process holds the company file's write lock: a station in the queue of writers
// (its transaction open), or a program that writes the file without the queue (the engine's
// own lock, which the station's write then waits for in the engine). This station's write,
// a single row or a transaction, is told past 2 seconds in the window installed for the data
// layer's waits, in words that say what it waits for. Let go while the window shows, the
// write is made once and the window has closed; held on, the window closes at the write's
// time-out and the write is refused with 32 after as long a wait as before, nothing written.
TEST_F(DbTest, AWriteWaitingPastTwoSecondsForAnotherWriterIsToldUntilItGetsIn) {
  if (!server_socket().empty()) GTEST_SKIP() << "the company file's write lock; the server's waits are told by its own look";
  struct Case {
    const char* name;
    bool in_queue, in_transaction, let_go;
    long invoice;
  };
  const Case cases[] = {
      {"station in the queue, single row", true, false, true, 11},
      {"station in the queue, transaction", true, true, true, 12},
      {"program without the queue, single row", false, false, true, 13},
      {"program without the queue, transaction", false, true, true, 14},
      {"program without the queue, held past the time-out", false, true, false, 15},
  };
  db::Database::close();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int held[2], go[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t holder = ::fork();
    ASSERT_NE(holder, -1);
    if (holder == 0) {
      sqlite3* h = nullptr;
      if (k.in_queue) {
        if (db::Database::open(path) != 0 || db::logout(30, TVENDOR) != 0) ::_exit(100);
      } else if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                 sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ::_exit(100);
      }
      send(held[1], 'h');
      (void)receive(go[0]);
      if (h) {
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(h);
      } else {
        db::rollback();
        db::Database::close();
      }
      ::_exit(0);
    }
    ASSERT_EQ(receive(held[0]), 'h');
    ASSERT_EQ(db::Database::open(path), 0) << db::error();
    std::string words;
    std::chrono::milliseconds shown_after{-1}, closed_after{-1};
    const auto started = std::chrono::steady_clock::now();
    const auto since = [&] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    };
    bool let_go = false;
    db::set_server_wait_window([&](const std::string& waiting, const std::function<bool(int)>& over) {
      shown_after = since();
      words = waiting;
      if (k.let_go && !let_go) {
        let_go = true;
        send(go[1], 'g');
      }
      while (!over(200)) {
      }
      closed_after = since();
    });
    const int rc = write_line(k.invoice, k.in_transaction);
    const auto waited = since();
    db::set_server_wait_window({});
    if (!let_go) send(go[1], 'g');
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(words, "Waiting for another station that is writing to the company's files.");
    EXPECT_GE(shown_after.count(), 1900);
    EXPECT_GE(closed_after.count(), shown_after.count()) << "the window closed";
    if (k.let_go) {
      EXPECT_EQ(rc, 0) << db::error();
      EXPECT_LT(shown_after.count(), 4000);
      EXPECT_EQ(raw_lines(path, k.invoice), k.in_transaction ? 2 : 1);
    } else {
      EXPECT_EQ(rc, db::FileLocked) << db::error();
      EXPECT_GE(waited, std::chrono::milliseconds(9900));
      EXPECT_LT(waited, std::chrono::seconds(13)) << "the wait is as long as the write's time-out";
      EXPECT_GE(closed_after.count(), 9900);
      EXPECT_EQ(raw_lines(path, k.invoice), 0);
    }
    db::Database::close();
    for (int fd : {held[0], held[1], go[0], go[1]}) ::close(fd);
  }
}

}  // namespace
}  // namespace dbtest

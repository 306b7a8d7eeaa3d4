// Two stations writing one company: a read done before the other station's commit leaves
// nothing open that makes the next write fail at once.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/db/errors.hpp"
#include "platform/db/totals.hpp"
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

}  // namespace
}  // namespace dbtest

// Number reservations across connections and processes, and the transaction guard.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>
#include <thread>

#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/reservation.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

using klv::db::Reservation;

// Reserves the next vendor number on a thread of its own (another connection, as another
// station would); answers the reservation.
Reservation reserve_elsewhere() {
  Reservation r;
  std::thread t([&] {
    TVENDOR.clear();
    EXPECT_EQ(klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, r), 0) << klv::db::error();
    klv::db::release_thread();
  });
  t.join();
  return r;
}

class ReservationTest : public DbTest {};

TEST_F(ReservationTest, ReservedNumbersAreGivenToNoOneElse) {
  add_vendor("One");
  const Reservation a = reserve_elsewhere();
  const Reservation b = reserve_elsewhere();
  EXPECT_EQ(a.number, 2);
  EXPECT_EQ(b.number, 3);
  // Numbering on add and priming skip them; a reserved number cannot be reserved again,
  // nor one on file.
  TVENDOR.clear();
  ASSERT_EQ(TVENDOR.prime_number(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorID, 4u);
  EXPECT_EQ(add_vendor("Four"), 4u);
  Reservation c;
  TVENDOR.clear();
  EXPECT_EQ(klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, c, 2), klv::db::DuplicateKey);
  EXPECT_EQ(klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, c, 4), klv::db::DuplicateKey);
  EXPECT_FALSE(c.valid());
  ASSERT_EQ(klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, c, 9), 0);
  EXPECT_EQ(TV.VendorID, 9u);
  EXPECT_EQ(klv::db::reserved_numbers(TVENDOR, TVENDOR.KeyVendorID), (std::vector<std::int64_t>{2, 3, 9}));
  // No scan or count of the file sees them.
  EXPECT_EQ(TVENDOR.records(), 2);
  // Dropped, a number is free again (the highest on file or reserved decides).
  klv::db::release_number(c);
  klv::db::release_number(b);
  EXPECT_EQ(add_vendor("Five"), 5u);
  EXPECT_EQ(klv::db::reserved_numbers(TVENDOR, TVENDOR.KeyVendorID), (std::vector<std::int64_t>{2}));
}

TEST_F(ReservationTest, NumbersWithinLeadingComponentsAreReservedPerScope) {
  Reservation r1, r2;
  TLINE.clear();
  TL.InvoiceID = 7;
  ASSERT_EQ(klv::db::reserve_number(TLINE, TLINE.KeyLine, r1), 0);
  TLINE.clear();
  TL.InvoiceID = 8;
  ASSERT_EQ(klv::db::reserve_number(TLINE, TLINE.KeyLine, r2), 0);
  EXPECT_EQ(r1.number, 1);
  EXPECT_EQ(r2.number, 1);
  TLINE.clear();
  TL.InvoiceID = 7;
  ASSERT_EQ(TLINE.add(), 0);
  EXPECT_EQ(TL.LineNo, 2);
}

TEST_F(ReservationTest, OnlyReservationsOfProcessesGoneFromThisStationAreOrphaned) {
  // A process that reserved a number and was killed before it could drop it.
  klv::db::Database::close();
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (klv::db::Database::open(path) != 0) ::_exit(1);
    Reservation r;
    TVENDOR.clear();
    if (klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, r) != 0) ::_exit(2);
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
  ASSERT_EQ(klv::db::Database::open(path), 0);
  const Reservation mine = reserve_elsewhere();  // this process: alive
  const auto all = klv::db::reservations();
  ASSERT_EQ(all.size(), 2u);
  const auto orphaned = klv::db::orphaned_reservations();
  ASSERT_EQ(orphaned.size(), 1u);
  EXPECT_EQ(orphaned[0].pid, child);
  EXPECT_EQ(orphaned[0].station, klv::db::station_name());
  EXPECT_EQ(orphaned[0].reservation.number, 1);
  EXPECT_EQ(mine.number, 2);
}

// Two files whose ids are one sequence: entries waiting to be posted (numbered on add)
// and the posted ones, which keep the id their entry had.
struct TENTRY_Record {
  ULong EntryID{};
  Text<10> Note{};
};
klv::db::FieldList TENTRY_fields() {
  using R = TENTRY_Record;
  return {klv::db::field("EntryID", &R::EntryID), klv::db::field("Note", &R::Note)};
}
struct TENTRY_File : klv::db::FileOf<TENTRY_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyEntryID{this, "KeyEntryID", {"+EntryID"}, klv::db::Unique | klv::db::Primary | klv::db::AutoNumber,
                          "TEntry"};
};
thread_local TENTRY_Record TEW, TEP;
TENTRY_File TENTRYWAIT{"TENTRYWAIT", "TEW", []() -> TENTRY_Record& { return TEW; }, TENTRY_fields};
struct TPOSTED_File : klv::db::FileOf<TENTRY_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyEntryID{this, "KeyEntryID", {"+EntryID"}, klv::db::Unique | klv::db::Primary, "TEntry"};
};
TPOSTED_File TENTRYPOSTED{"TENTRYPOSTED", "TEP", []() -> TENTRY_Record& { return TEP; }, TENTRY_fields};

ULong post_entry(ULong id) {
  TENTRYPOSTED.clear();
  TEP.EntryID = id;
  EXPECT_EQ(TENTRYPOSTED.add(), 0) << klv::db::error();
  return id;
}

TEST_F(ReservationTest, KeysNumberedTogetherNeverGiveANumberTheOtherFileHolds) {
  // Entry 1 posted and gone from the waiting file; a new entry never takes its id.
  TENTRYWAIT.clear();
  ASSERT_EQ(TENTRYWAIT.add(), 0);
  EXPECT_EQ(TEW.EntryID, 1u);
  post_entry(1);
  ASSERT_EQ(TENTRYWAIT.remove(), 0);
  post_entry(4);
  TENTRYWAIT.clear();
  ASSERT_EQ(TENTRYWAIT.prime_number(TENTRYWAIT.KeyEntryID), 0);
  EXPECT_EQ(TEW.EntryID, 5u);
  TENTRYWAIT.clear();
  ASSERT_EQ(TENTRYWAIT.add(), 0);
  EXPECT_EQ(TEW.EntryID, 5u);
  // Reserved through either file: one reservation for both, above both files.
  Reservation a, b, c;
  TENTRYWAIT.clear();
  ASSERT_EQ(klv::db::reserve_number(TENTRYWAIT, TENTRYWAIT.KeyEntryID, a), 0);
  EXPECT_EQ(a.number, 6);
  EXPECT_EQ(klv::db::reserve_number(TENTRYWAIT, TENTRYWAIT.KeyEntryID, b, 4), klv::db::DuplicateKey);
  EXPECT_EQ(klv::db::reserve_number(TENTRYWAIT, TENTRYWAIT.KeyEntryID, b, 6), klv::db::DuplicateKey);
  ASSERT_EQ(klv::db::reserve_number(TENTRYWAIT, TENTRYWAIT.KeyEntryID, b, 3), 0);
  EXPECT_EQ(klv::db::reserved_numbers(TENTRYPOSTED, TENTRYPOSTED.KeyEntryID), (std::vector<std::int64_t>{3, 6}));
  EXPECT_EQ(a.table, klv::db::reservation_table_of(TENTRYPOSTED, TENTRYPOSTED.KeyEntryID));
  TENTRYWAIT.clear();
  ASSERT_EQ(TENTRYWAIT.add(), 0);
  EXPECT_EQ(TEW.EntryID, 7u);
  post_entry(9);
  TENTRYWAIT.clear();
  ASSERT_EQ(klv::db::reserve_number(TENTRYWAIT, TENTRYWAIT.KeyEntryID, c), 0);
  EXPECT_EQ(c.number, 10);
  // A file numbered on its own is not held back by them.
  EXPECT_EQ(klv::db::numbered_together(TVENDOR.KeyVendorID).size(), 1u);
  EXPECT_EQ(add_vendor("One"), 1u);
}

// Eight stations (processes) add ten vendors each at once, as the vendor form does: the
// number is reserved first, the vendor then added with it and the reservation dropped.
// Half of them let the add number the row itself. Every vendor is saved, each with a
// number of its own: each station on its own, and each within a transaction that stays
// open a while after the add (a form saving more than the one record).
TEST_F(ReservationTest, EightStationsAddingAtOnceSaveEveryRecord) {
  for (const bool in_transaction : {false, true}) {
    SCOPED_TRACE(in_transaction ? "within transactions" : "each add on its own");
    klv::db::Database::close();
    drop_company(path);
    const std::filesystem::path folder = dir / (in_transaction ? "within" : "alone");
    std::filesystem::create_directories(folder);
    path = fresh_company_path(folder);
    ASSERT_EQ(klv::db::Database::open(path), 0) << klv::db::error();  // made before the stations start
    klv::db::Database::close();
    constexpr int kStations = 8, kEach = 10;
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
        if (::read(go[0], &c, 1) != 0) ::_exit(101);  // all start when the pipe closes
        for (int i = 0; i < kEach; ++i) {
          if (in_transaction && klv::db::logout(10, TVENDOR) != 0) ::_exit(102);
          TVENDOR.clear();
          TV.VendorName = "station " + std::to_string(s) + " vendor " + std::to_string(i);
          Reservation r;
          if (s % 2 == 0) {
            if (int rc = klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, r); rc != 0) ::_exit(rc);
          }
          if (int rc = TVENDOR.add(); rc != 0) ::_exit(rc);
          klv::db::release_number(r);
          if (in_transaction) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (klv::db::commit() != 0) ::_exit(103);
          }
        }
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
      EXPECT_EQ(WEXITSTATUS(status), 0) << "a station failed with this file error";
    }
    ASSERT_EQ(klv::db::Database::open(path), 0);
    EXPECT_EQ(TVENDOR.records(), kStations * kEach);
    std::set<ULong> ids;
    TVENDOR.set(TVENDOR.KeyVendorID);
    for (int rc = TVENDOR.next(); rc == 0; rc = TVENDOR.next()) ids.insert(TV.VendorID);
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kStations * kEach));
    EXPECT_TRUE(klv::db::reservations().empty());
  }
}

// A station adding many rows in one transaction on a server (a posting) takes their numbers
// ahead in blocks, while another station keeps taking numbers one at a time, each within a
// transaction of its own (a form's new record inside its save): no number goes to both.
// While the first station's transaction runs, every number of its blocks is refused to a
// third asking for it by number and the next number is above them all; once it commits,
// the numbers it did not use are free again.
TEST_F(ReservationTest, ABlockOfNumbersHeldForOneStationsTransactionIsNoOtherStations) {
  if (server_socket().empty()) GTEST_SKIP() << "a company file has one writer at a time: no blocks are reserved";
  constexpr int kAdds = 3000;
  const std::filesystem::path adding = dir / "adding", added = dir / "added", single = dir / "single";
  klv::db::Database::close();
  int go[2], held[2], commit[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(commit), 0);
  // Station A: the rows in one transaction, held open until told to commit.
  const pid_t a = ::fork();
  ASSERT_NE(a, -1);
  if (a == 0) {
    ::close(go[1]);
    if (klv::db::Database::open(path) != 0) ::_exit(100);
    char c;
    if (::read(go[0], &c, 1) != 0) ::_exit(101);
    FILE* out = std::fopen(adding.c_str(), "w");
    if (!out || klv::db::logout(30, TVENDOR) != 0) ::_exit(102);
    for (int i = 0; i < kAdds; ++i) {
      TVENDOR.clear();
      TV.VendorName = "posted " + std::to_string(i);
      if (int rc = TVENDOR.add(); rc != 0) ::_exit(rc);
      std::fprintf(out, "%lu\n", static_cast<unsigned long>(TV.VendorID));
    }
    std::fclose(out);
    std::filesystem::rename(adding, added);
    if (::write(held[1], "h", 1) != 1 || ::read(commit[0], &c, 1) != 1) ::_exit(103);
    ::_exit(klv::db::commit() == 0 ? 0 : 104);
  }
  // Station B: one number at a time until A has added its rows.
  const pid_t b = ::fork();
  ASSERT_NE(b, -1);
  if (b == 0) {
    ::close(go[1]);
    if (klv::db::Database::open(path) != 0) ::_exit(100);
    char c;
    if (::read(go[0], &c, 1) != 0) ::_exit(101);
    FILE* out = std::fopen(single.c_str(), "w");
    if (!out) ::_exit(102);
    for (int i = 0; i < 20000 && !std::filesystem::exists(added); ++i) {
      if (klv::db::logout(10, TVENDOR) != 0) ::_exit(103);
      TVENDOR.clear();
      Reservation r;
      if (int rc = klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, r); rc != 0) ::_exit(rc);
      std::fprintf(out, "%lld\n", static_cast<long long>(r.number));
      if (klv::db::commit() != 0) ::_exit(104);
    }
    std::fclose(out);
    ::_exit(0);
  }
  ::close(go[0]);
  ::close(go[1]);
  char c = 0;
  ASSERT_EQ(::read(held[0], &c, 1), 1) << "station A did not add its rows";
  int status = 0;
  ASSERT_EQ(::waitpid(b, &status, 0), b);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "station B failed with this file error";
  const auto read_numbers = [](const std::filesystem::path& file) {
    std::vector<std::int64_t> out;
    FILE* in = std::fopen(file.c_str(), "r");
    long long n = 0;
    while (in && std::fscanf(in, "%lld", &n) == 1) out.push_back(n);
    if (in) std::fclose(in);
    return out;
  };
  std::vector<std::int64_t> rows = read_numbers(added);
  const std::vector<std::int64_t> singles = read_numbers(single);
  std::sort(rows.begin(), rows.end());
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kAdds));
  ASSERT_FALSE(singles.empty());
  const std::set<std::int64_t> taken_by_b(singles.begin(), singles.end());
  EXPECT_EQ(taken_by_b.size(), singles.size()) << "station B was given a number twice";
  for (const std::int64_t n : rows) EXPECT_FALSE(taken_by_b.count(n)) << n << " went to both stations";

  ASSERT_EQ(klv::db::Database::open(path), 0) << klv::db::error();
  std::set<std::int64_t> held_for_a;
  for (const auto& r : klv::db::reservations())
    if (r.pid == a) held_for_a.insert(r.reservation.number);
  for (const std::int64_t n : rows) EXPECT_TRUE(held_for_a.count(n)) << n << " is not held for station A";
  std::vector<std::int64_t> spare;
  for (const std::int64_t n : held_for_a)
    if (!std::binary_search(rows.begin(), rows.end(), n)) spare.push_back(n);
  ASSERT_FALSE(spare.empty()) << "the last block is used up";
  // A number of the middle of its rows, one of the first block reserved ahead, one left over.
  for (const std::int64_t n : {rows[kAdds / 2], rows[2], spare.back()}) {
    TVENDOR.clear();
    Reservation r;
    EXPECT_EQ(klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, r, n), klv::db::DuplicateKey) << n;
  }
  TVENDOR.clear();
  Reservation next;
  ASSERT_EQ(klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, next), 0) << klv::db::error();
  EXPECT_GT(next.number, std::max(*held_for_a.rbegin(), *taken_by_b.rbegin()));
  EXPECT_EQ(klv::db::release_number(next), 0);

  ASSERT_EQ(::write(commit[1], "c", 1), 1);
  ASSERT_EQ(::waitpid(a, &status, 0), a);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "station A failed with this file error";
  for (const auto& r : klv::db::reservations()) EXPECT_NE(r.pid, a) << r.reservation.number << " still held";
  EXPECT_EQ(TVENDOR.records(), kAdds);
  TVENDOR.clear();
  Reservation free_again;
  EXPECT_EQ(klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, free_again, spare.back()), 0) << klv::db::error();
  EXPECT_EQ(klv::db::release_number(free_again), 0);
}

// A company whose reservation table was made before a block of numbers was kept in one row
// (no column for a block's first number), holding single numbers: the opening brings the
// table up to date, and each row is read as the one number it holds.
TEST_F(ReservationTest, AnOlderCompanysReservationsAreBroughtUpToDateAndReadAsTheyWere) {
  Reservation held[3];
  for (Reservation& r : held) {
    TVENDOR.clear();
    ASSERT_EQ(klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, r), 0) << klv::db::error();
  }
  klv::db::connection().exec("ALTER TABLE \"_klv_reserved\" DROP COLUMN \"first\"");
  klv::db::Database::close();
  ASSERT_EQ(klv::db::Database::open(path), 0) << klv::db::error();
  std::vector<std::int64_t> listed;
  for (const auto& r : klv::db::reservations()) listed.push_back(r.reservation.number);
  EXPECT_EQ(listed, (std::vector<std::int64_t>{1, 2, 3}));
  TVENDOR.clear();
  EXPECT_EQ(klv::db::reserved_numbers(TVENDOR, TVENDOR.KeyVendorID), (std::vector<std::int64_t>{1, 2, 3}));
  Reservation r;
  EXPECT_EQ(klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, r, 2), klv::db::DuplicateKey);
  ASSERT_EQ(klv::db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, r), 0) << klv::db::error();
  EXPECT_EQ(r.number, 4);
  EXPECT_EQ(add_vendor("after"), 5u);
}

// ---------------------------------------------------------------- the guard

class TransactionGuardTest : public DbTest {};

TEST_F(TransactionGuardTest, LeftWithoutCommitItRollsBack) {
  auto write_and_leave = [](bool throw_out) {
    klv::db::Transaction tx;
    if (tx.begin_all(1) != 0) throw std::logic_error("no transaction");
    add_vendor("Gone");
    if (throw_out) throw std::runtime_error("a failed step");
    return;  // an early return
  };
  EXPECT_THROW(write_and_leave(true), std::runtime_error);
  EXPECT_FALSE(klv::db::in_transaction());
  write_and_leave(false);
  EXPECT_FALSE(klv::db::in_transaction());
  EXPECT_EQ(TVENDOR.records(), 0);
  {
    klv::db::Transaction tx;
    ASSERT_EQ(tx.begin_all(1), 0);
    add_vendor("Kept");
    ASSERT_EQ(tx.commit(), 0);
  }
  EXPECT_EQ(TVENDOR.records(), 1);
}

TEST_F(TransactionGuardTest, AJoinedGuardLeavesTheTransactionToItsOwner) {
  ASSERT_EQ(klv::db::logout(1, TVENDOR), 0);
  {
    klv::db::Transaction inner;
    EXPECT_EQ(inner.begin_all(1), klv::db::TransactionActive);
    EXPECT_TRUE(inner.joined());
    add_vendor("Inner");
  }
  EXPECT_TRUE(klv::db::in_transaction());
  ASSERT_EQ(klv::db::rollback(), 0);
  EXPECT_EQ(TVENDOR.records(), 0);
}

TEST_F(TransactionGuardTest, EveryFileIsPartOfATransactionOverAllFiles) {
  // A file that logout() was not given keeps its writes through a rollback; with
  // begin_all() there is no such file.
  {
    klv::db::Transaction tx;
    ASSERT_EQ(tx.begin(1, {&TLINE}), 0);
    add_vendor("Unlisted");
  }
  EXPECT_EQ(TVENDOR.records(), 1);
  {
    klv::db::Transaction tx;
    ASSERT_EQ(tx.begin_all(1), 0);
    add_vendor("Listed");
  }
  EXPECT_EQ(TVENDOR.records(), 1);
}

}  // namespace
}  // namespace dbtest

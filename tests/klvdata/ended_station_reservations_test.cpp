// Numbers held for records being added (invoice ids, check print numbers) by a station that
// was killed: another station (a host name of its own) gives them back as it opens the
// company and signs in, and the next number taken is the first of them again; the numbers
// of a station still running stay held. Each count is read from the reservations' rows
// themselves, behind the data layer. On the embedded database and on the test server.
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "klvdata/company.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/netuser_process.hpp"
#include "klvdata/relations.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/db/server_admin.hpp"
#include "support/company_fixture.hpp"
#include "support/ended_station.hpp"
#include "support/own_station.hpp"

namespace {

using namespace klvdata;

constexpr const char* kPassword = "station pass";

// The numbers a station reserved, as it wrote them: invoice ids, then check print numbers.
struct Held {
  std::vector<std::int64_t> invoices, checks;
};

class EndedStationReservations : public klv_test::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
    USERFILE.clear();
    USR.UserID = "ADM";
    ASSERT_EQ(USERFILE.add(), 0) << USERFILE.error();
    ASSERT_EQ(set_password("ADM", kPassword, MinPasswordIterations), 0);
    database = company_database_path(root / "co");
    close_company();
  }
  void TearDown() override {
    for (pid_t pid : running) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    CompanyTest::TearDown();
  }

  // A station named `name` that signs in, does `work` (which writes what it holds to its
  // file, a word and a number a line) and then waits (to be killed); answers once it did.
  void StartStationDoing(const std::string& name, const std::function<bool(std::ofstream&)>& work) {
    int up[2];
    EXPECT_EQ(::pipe(up), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(up[0]);
      try {
        if (!klv_test::BecomeStation(name)) ::_exit(4);
        open_company(root / "co");
        if (!sign_in("ADM", kPassword).ok) ::_exit(5);
        std::ofstream out(root / name);
        if (!work(out)) ::_exit(6);
        out.close();
        const char c = 'x';
        if (::write(up[1], &c, 1) == 1)
          for (;;) ::pause();
      } catch (...) {
      }
      ::_exit(1);
    }
    ::close(up[1]);
    char c = 0;
    EXPECT_EQ(::read(up[0], &c, 1), 1) << "station " << name << " did not do its work";
    ::close(up[0]);
    running.push_back(pid);
  }

  // What a station wrote to its file: the numbers of each word.
  std::map<std::string, std::vector<std::int64_t>> HeldBy(const std::string& name) {
    std::map<std::string, std::vector<std::int64_t>> out;
    std::ifstream in(root / name);
    std::string what;
    std::int64_t number = 0;
    while (in >> what >> number) out[what].push_back(number);
    return out;
  }

  // A station named `name` that signs in, reserves `n` invoice ids and `n` check print
  // numbers and then waits (to be killed); answers once it holds them.
  Held StartStation(const std::string& name, int n) {
    StartStationDoing(name, [n](std::ofstream& out) {
      for (int i = 0; i < n; ++i) {
        klv::db::Reservation r;
        if (klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, r) != 0) return false;
        out << "invoice " << r.number << '\n';
        if (klv::db::reserve_number(APCPRINT, APCPRINT.KeyRecordID, r) != 0) return false;
        out << "check " << r.number << '\n';
      }
      return true;
    });
    auto held = HeldBy(name);
    return {held["invoice"], held["check"]};
  }

  void Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::erase(running, pid);
  }

  // The reservation rows of a station, read from the database itself.
  long RawRowsOf(const std::string& station) {
    return RawQuery("SELECT count(*) FROM \"_klv_reserved\" WHERE \"station\" = $1 AND substr(\"tbl\", 1, 14) <> "
                    "'_process lock '",
                    station);
  }

  // A count of a table's rows, or of those holding `value` in `column`, read from the
  // database itself.
  long RawCount(const std::string& table, const std::string& column = {}, std::int64_t value = 0) {
    if (column.empty()) return RawQuery("SELECT count(*) FROM \"" + table + "\"", {});
    return RawQuery("SELECT count(*) FROM \"" + table + "\" WHERE \"" + column + "\" = $1", std::to_string(value));
  }

  // The first column of the first row of `sql`, its one parameter (if any) bound as given.
  long RawQuery(const std::string& sql, const std::optional<std::string>& param) {
    if (klv_test::test_server().empty()) {
      sqlite3* h = nullptr;
      EXPECT_EQ(sqlite3_open_v2(database.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
      sqlite3_stmt* s = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
      if (param) sqlite3_bind_text(s, 1, param->c_str(), -1, SQLITE_TRANSIENT);
      const long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
      sqlite3_finalize(s);
      sqlite3_close(h);
      return n;
    }
    PGconn* c = PQconnectdb(database.c_str());
    const char* values[] = {param ? param->c_str() : nullptr};
    PGresult* r = PQexecParams(c, sql.c_str(), param ? 1 : 0, nullptr, values, nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
    const long n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::stol(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    PQfinish(c);
    return n;
  }

  static void WaitTillEnded(const std::string& station) { klv_test::WaitTillStationEnded(station); }

  std::string database;
  std::vector<pid_t> running;
};

TEST_F(EndedStationReservations, AKilledStationsNumbersComeBackAndALiveStationsStay) {
  const Held live = StartStation("live-station", 1);
  const pid_t live_pid = running.back();
  const Held killed = StartStation("killed-station", 2);
  const pid_t killed_pid = running.back();
  ASSERT_EQ(killed.invoices.size(), 2u);
  ASSERT_EQ(killed.checks.size(), 2u);
  ASSERT_EQ(live.invoices.size(), 1u);
  EXPECT_GT(killed.invoices.front(), live.invoices.front());
  EXPECT_EQ(RawRowsOf("killed-station"), 4);
  EXPECT_EQ(RawRowsOf("live-station"), 2);
  Kill(killed_pid);
  EXPECT_EQ(RawRowsOf("killed-station"), 4) << "nothing gives them back by itself";

  // The next station, the test's own host: its opening and its sign-in.
  open_company(root / "co");
  WaitTillEnded("killed-station");
  ASSERT_TRUE(sign_in("ADM", kPassword).ok);
  EXPECT_EQ(RawRowsOf("killed-station"), 0);
  EXPECT_EQ(RawRowsOf("live-station"), 2) << "a running station's numbers are never taken";
  klv::db::Reservation invoice, check;
  ASSERT_EQ(klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, invoice), 0);
  EXPECT_EQ(invoice.number, killed.invoices.front());
  ASSERT_EQ(klv::db::reserve_number(APCPRINT, APCPRINT.KeyRecordID, check), 0);
  EXPECT_EQ(check.number, killed.checks.front());
  EXPECT_EQ(RawRowsOf(klv::db::station_name()), 2);

  // The live station stays as it was, however often the others sign in.
  sign_out();
  ASSERT_TRUE(sign_in("ADM", kPassword).ok);
  EXPECT_EQ(RawRowsOf("live-station"), 2);
  EXPECT_EQ(::kill(live_pid, 0), 0);
  klv::db::release_number(invoice);
  klv::db::release_number(check);
}

// A station signed in before another was killed takes its next numbers at once, without a
// new sign-in: the dead station's numbers are passed over, not waited for, and stay held
// until an opening or a sign-in gives them back.
TEST_F(EndedStationReservations, ALiveStationTakesItsNextNumbersPastAKilledOnesAtOnce) {
  const Held killed = StartStation("killed-station", 2);
  ASSERT_EQ(killed.invoices.size(), 2u);
  ASSERT_EQ(killed.checks.size(), 2u);
  open_company(root / "co");
  ASSERT_TRUE(sign_in("ADM", kPassword).ok);
  Kill(running.back());
  WaitTillEnded("killed-station");
  klv::db::Reservation invoice, check;
  ASSERT_EQ(klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, invoice), 0);
  ASSERT_EQ(klv::db::reserve_number(APCPRINT, APCPRINT.KeyRecordID, check), 0);
  EXPECT_EQ(invoice.number, killed.invoices.back() + 1);
  EXPECT_EQ(check.number, killed.checks.back() + 1);
  EXPECT_EQ(RawRowsOf("killed-station"), 4);
  sign_out();
  ASSERT_TRUE(sign_in("ADM", kPassword).ok);
  EXPECT_EQ(RawRowsOf("killed-station"), 0);
  EXPECT_EQ(RawRowsOf(klv::db::station_name()), 2) << "the live station's own numbers stay";
  klv::db::release_number(invoice);
  klv::db::release_number(check);
}

// A station killed in a large import leaves its numbers in runs: the next station gives
// them back with a statement for each run, not a few for each number (counted as the
// statements sent to the server), and takes the run's first number next.
TEST_F(EndedStationReservations, AKilledStationsRunsOfNumbersComeBackARunAtATime) {
  constexpr int kHeld = 400;
  const Held killed = StartStation("killed-station", kHeld);
  ASSERT_EQ(killed.invoices.size(), static_cast<std::size_t>(kHeld));
  ASSERT_EQ(killed.checks.size(), static_cast<std::size_t>(kHeld));
  EXPECT_EQ(killed.invoices.back() - killed.invoices.front(), kHeld - 1) << "one run";
  open_company(root / "co");
  Kill(running.back());
  WaitTillEnded("killed-station");
  EXPECT_EQ(RawRowsOf("killed-station"), 2 * kHeld);

  const std::uint64_t before = klv::db::server_round_trips();
  EXPECT_EQ(drop_orphaned_reservations(), static_cast<std::size_t>(2 * kHeld));
  const std::uint64_t trips = klv::db::server_round_trips() - before;
  if (!klv_test::test_server().empty()) {
    EXPECT_LT(trips, 40u);
  }
  EXPECT_EQ(RawRowsOf("killed-station"), 0);
  klv::db::Reservation invoice;
  ASSERT_EQ(klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, invoice), 0);
  EXPECT_EQ(invoice.number, killed.invoices.front());
  klv::db::release_number(invoice);
}

// A station killed in the middle of a posting's transaction, its ledger rows added (their
// numbers reserved ahead in blocks on a server, each block one row of the reservation
// table): while it runs, another station asking for one of those numbers is refused and is
// given the next number above them; killed, its rows are gone with the transaction and its
// blocks stay held until the next station's sign-in gives them back, whose next number is
// the first of them again.
TEST_F(EndedStationReservations, AKilledPostingsBlocksOfNumbersAreHeldWhileItRunsAndComeBackAfter) {
  constexpr int kRows = 600;
  StartStationDoing("posting-station", [](std::ofstream& out) {
    if (klv::db::logout(30, GLTRANS) != 0) return false;
    for (int i = 0; i < kRows; ++i) {
      GLTRANS.clear();
      if (GLTRANS.add() != 0) return false;
      out << "row " << GLT.RecordID << '\n';
    }
    return true;  // killed with its transaction open
  });
  const std::vector<std::int64_t> rows = HeldBy("posting-station")["row"];
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
  const bool server = !klv_test::test_server().empty();
  if (server) {
    // Another station meanwhile (a company file lets one writer in at a time).
    open_company(root / "co");
    ASSERT_TRUE(sign_in("ADM", kPassword).ok);
    EXPECT_GT(RawRowsOf("posting-station"), 0);
    for (const std::int64_t n : {rows[kRows / 2], rows[1], rows.back() + 1}) {
      GLTRANS.clear();
      klv::db::Reservation r;
      EXPECT_EQ(klv::db::reserve_number(GLTRANS, GLTRANS.KeyRecordID, r, n), klv::db::DuplicateKey) << n;
    }
    GLTRANS.clear();
    klv::db::Reservation next;
    ASSERT_EQ(klv::db::reserve_number(GLTRANS, GLTRANS.KeyRecordID, next), 0);
    EXPECT_GT(next.number, rows.back() + 1) << "above the last block, whose numbers are not all used";
    klv::db::release_number(next);
    sign_out();
  }
  Kill(running.back());
  WaitTillEnded("posting-station");
  EXPECT_EQ(RawCount("GLTRANS"), 0);
  if (server) {
    EXPECT_GT(RawRowsOf("posting-station"), 0) << "nothing gives them back by itself";
  } else {
    open_company(root / "co");
  }
  ASSERT_TRUE(sign_in("ADM", kPassword).ok);
  EXPECT_EQ(RawRowsOf("posting-station"), 0);
  GLTRANS.clear();
  klv::db::Reservation first;
  ASSERT_EQ(klv::db::reserve_number(GLTRANS, GLTRANS.KeyRecordID, first), 0);
  EXPECT_EQ(first.number, rows.front());
  klv::db::release_number(first);
}

// A station killed in a purchase order import holds the order ids and line ids it reserved
// ahead, in runs; among them an order it wrote with its lines (kept), lines it wrote under
// an order number whose order it never wrote, and a new invoice whose lines it saved before
// its header. The next station gives the runs back a run at a time (counted as the
// statements sent to the server), the lines of the order never written and of the invoice
// never saved with them (its unsaved work: no invoice is made for them later), and their
// ids are free again.
TEST_F(EndedStationReservations, AKilledImportsOrderIdsComeBackARunAtATimeWithTheirUnsavedLines) {
  constexpr int kOrders = 300, kLines = 4 * kOrders;
  StartStationDoing("importing-station", [](std::ofstream& out) {
    klv::db::Reservation r;
    std::vector<std::int64_t> orders;
    for (int i = 0; i < kOrders; ++i) {
      POMASTER.clear();
      if (klv::db::reserve_number(POMASTER, POMASTER.KeyPOID, r) != 0) return false;
      orders.push_back(r.number);
      out << "order " << r.number << '\n';
    }
    for (int i = 0; i < kLines; ++i) {
      PODETAIL.clear();
      if (klv::db::reserve_number(PODETAIL, PODETAIL.KeyDetailID, r) != 0) return false;
      out << "line " << r.number << '\n';
    }
    // The last order written with two lines; two lines under the middle order's id alone.
    POMASTER.clear();
    POM.POID = static_cast<klv::rt::ULong>(orders.back());
    POM.PONumber = "IMP-1";
    if (POMASTER.add() != 0) return false;
    for (const std::int64_t order : {orders.back(), orders.back(), orders[kOrders / 2], orders[kOrders / 2]}) {
      PODETAIL.clear();
      POD.POID = static_cast<klv::rt::Long>(order);
      if (PODETAIL.add() != 0) return false;
    }
    // A new invoice: its id held, three lines saved, the header not yet.
    APINVB.clear();
    if (klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, r) != 0) return false;
    out << "invoice " << r.number << '\n';
    for (int i = 0; i < 3; ++i) {
      APDETB.clear();
      APDB.InvoiceID = static_cast<klv::rt::ULong>(r.number);
      APDB.Amount = std::string_view("10.00");
      if (APDETB.add() != 0) return false;
    }
    return true;
  });
  auto held = HeldBy("importing-station");
  ASSERT_EQ(held["order"].size(), static_cast<std::size_t>(kOrders));
  ASSERT_EQ(held["invoice"].size(), 1u);
  const std::int64_t first = held["order"].front(), middle = held["order"][kOrders / 2],
                     written = held["order"].back(), invoice = held["invoice"].front();
  open_company(root / "co");
  Kill(running.back());
  WaitTillEnded("importing-station");
  EXPECT_GE(RawRowsOf("importing-station"), kOrders + kLines);
  EXPECT_EQ(RawCount("PODETAIL", "POID", middle), 2);
  EXPECT_EQ(RawCount("APDETB", "InvoiceID", invoice), 3);

  const std::uint64_t before = klv::db::server_round_trips();
  drop_orphaned_reservations();
  const std::uint64_t trips = klv::db::server_round_trips() - before;
  if (!klv_test::test_server().empty()) {
    EXPECT_LT(trips, 150u) << "a few statements a run, not a few a number";
  }
  EXPECT_EQ(RawRowsOf("importing-station"), 0);
  EXPECT_EQ(RawCount("PODETAIL", "POID", middle), 0) << "the lines of an order never written";
  EXPECT_EQ(RawCount("APDETB", "InvoiceID", invoice), 0) << "the lines of an invoice never saved";
  EXPECT_EQ(RawCount("APDETB"), 0);
  EXPECT_EQ(RawCount("APINVB"), 0);
  EXPECT_EQ(RawCount("POMASTER", "POID", written), 1);
  EXPECT_EQ(RawCount("PODETAIL", "POID", written), 2) << "an order written keeps its lines";
  for (const std::int64_t free : {first, middle}) {
    POMASTER.clear();
    klv::db::Reservation order;
    EXPECT_EQ(klv::db::reserve_number(POMASTER, POMASTER.KeyPOID, order, free), 0) << "order id " << free;
    klv::db::release_number(order);
  }
}

}  // namespace

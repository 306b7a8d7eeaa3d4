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
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "klvdata/company.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/netuser_process.hpp"
#include "klvdata/relations.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/server_admin.hpp"
#include "support/company_fixture.hpp"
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

  // A station named `name` that signs in, reserves `n` invoice ids and `n` check print
  // numbers and then waits (to be killed); answers once it holds them.
  Held StartStation(const std::string& name, int n) {
    int up[2];
    EXPECT_EQ(::pipe(up), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(up[0]);
      int code = 1;
      try {
        if (!klv_test::BecomeStation(name)) ::_exit(4);
        open_company(root / "co");
        if (!sign_in("ADM", kPassword).ok) ::_exit(5);
        std::ofstream out(root / name);
        for (int i = 0; i < n; ++i) {
          klv::db::Reservation r;
          if (klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, r) != 0) ::_exit(6);
          out << "invoice " << r.number << '\n';
          if (klv::db::reserve_number(APCPRINT, APCPRINT.KeyRecordID, r) != 0) ::_exit(7);
          out << "check " << r.number << '\n';
        }
        out.close();
        const char c = 'x';
        if (::write(up[1], &c, 1) == 1)
          for (;;) ::pause();
      } catch (...) {
      }
      ::_exit(code);
    }
    ::close(up[1]);
    char c = 0;
    EXPECT_EQ(::read(up[0], &c, 1), 1) << "station " << name << " did not get its numbers";
    ::close(up[0]);
    running.push_back(pid);
    Held held;
    std::ifstream in(root / name);
    std::string what;
    std::int64_t number = 0;
    while (in >> what >> number) (what == "invoice" ? held.invoices : held.checks).push_back(number);
    return held;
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
    const char* sql = "SELECT count(*) FROM \"_klv_reserved\" WHERE \"station\" = $1 AND substr(\"tbl\", 1, 14) <> "
                      "'_process lock '";
    if (klv_test::test_server().empty()) {
      sqlite3* h = nullptr;
      EXPECT_EQ(sqlite3_open_v2(database.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
      sqlite3_stmt* s = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(h, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
      sqlite3_bind_text(s, 1, station.c_str(), -1, SQLITE_TRANSIENT);
      const long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
      sqlite3_finalize(s);
      sqlite3_close(h);
      return n;
    }
    PGconn* c = PQconnectdb(database.c_str());
    const char* values[] = {station.c_str()};
    PGresult* r = PQexecParams(c, sql, 1, nullptr, values, nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
    const long n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::stol(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    PQfinish(c);
    return n;
  }

  // The server ends a killed program's session (and the lock that says it runs) a moment
  // after it ended: waited for, as a clerk at another station comes a moment later.
  void WaitTillEnded(const std::string& station) {
    for (int i = 0; i < 200; ++i) {
      bool ended = true;
      NETUSER.clear();
      if (NETUSER.set() == 0)
        while (NETUSER.next() == 0)
          if (NET.Station.clipped() == station && !netuser_process_ended(NET)) ended = false;
      if (ended) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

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

}  // namespace

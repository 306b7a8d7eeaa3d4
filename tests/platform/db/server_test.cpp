// What the database server does where the embedded engine's single writer behaves
// otherwise: row locks with a time-out instead of a database-wide write lock, a database of
// another program refused, a station that dies mid-transaction rolled back by the server.
// An executable of its own, run against the test server only (KLV_TEST_PG); on the embedded
// engine the same promises are tested by reliability_test.cpp and repair_test.cpp.
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/backup.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/open_files.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/statement_time.hpp"
#include "platform/db/transaction.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

class ServerTest : public DbTest {
protected:
  void SetUp() override {
    ASSERT_FALSE(server_socket().empty()) << "no test server: run through scripts/pg-server or ctest";
    DbTest::SetUp();
  }
  // Runs SQL on a connection of its own (another program on the same database).
  std::string raw(const std::string& sql) {
    PGconn* c = PQconnectdb(path.c_str());
    EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    PGresult* r = PQexec(c, sql.c_str());
    std::string out;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) out = PQgetvalue(r, 0, 0);
    else EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    return out;
  }
};

TEST_F(ServerTest, AWriteWaitsForAnotherStationsRowAtMostItsTimeOut) {
  add_vendor("Alpha");
  add_vendor("Beta");
  std::atomic<int> stage{0};
  std::thread other([&] {
    ASSERT_EQ(db::logout(1, TVENDOR), 0);
    TVENDOR.clear();
    TV.VendorID = 1;
    ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
    TV.VendorName = "held";
    ASSERT_EQ(TVENDOR.put(), 0);
    stage = 1;
    while (stage != 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(db::commit(), 0);
    db::release_thread();
  });
  while (stage != 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // No lock on the whole database: the transaction opens, and rows nobody holds are written.
  ASSERT_EQ(db::logout(0.3, TVENDOR), 0);
  TVENDOR.clear();
  TV.VendorID = 2;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  TV.VendorName = "Beta 2";
  EXPECT_EQ(TVENDOR.put(), 0);
  // The held row: waited for its time-out, then 32; the transaction goes on.
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  TV.VendorName = "mine";
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(TVENDOR.put(), db::FileLocked);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(250));
  EXPECT_TRUE(db::in_transaction());
  EXPECT_EQ(db::commit(), 0);
  stage = 2;
  other.join();
  // Once the other station committed, its change stands and this station is told.
  EXPECT_EQ(TVENDOR.put(), db::RecordChanged);
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorName.clipped(), "held");
  TV.VendorID = 2;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorName.clipped(), "Beta 2");
}

// A window's files opened together ask the server about their tables once; a table
// another program dropped leaves its file closed, for its own open to report.
TEST_F(ServerTest, FilesOpenedTogetherAskForTheirTablesOnce) {
  add_vendor("Alpha");
  // A first time: the files' definitions checked and the question prepared on this connection.
  ASSERT_EQ(db::open_files({&TLINE, &TVENDORALIAS}), 2);
  TLINE.close();
  TVENDORALIAS.close();
  raw("DROP TABLE \"TVENDOR\"");
  const std::uint64_t before = db::server_round_trips();
  EXPECT_EQ(db::open_files({&TVENDOR, &TLINE, &TVENDORALIAS}), 1);
  EXPECT_EQ(db::server_round_trips() - before, 1u);
  EXPECT_TRUE(TLINE.is_open());
  EXPECT_FALSE(TVENDOR.is_open());
  EXPECT_FALSE(TVENDORALIAS.is_open());
  EXPECT_EQ(TVENDOR.open(), db::FileNotFound);
  EXPECT_EQ(TLINE.open(), db::FileAlreadyOpen);
  TLINE.close();
}

TEST_F(ServerTest, ADatabaseOfAnotherProgramIsRefusedAndLeftAlone) {
  db::Database::close();
  drop_company(path);
  const std::string name = path.substr(14, path.find('?') - 14);
  {
    PGconn* c = PQconnectdb(("postgresql:///postgres" + path.substr(path.find('?'))).c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK);
    PQclear(PQexec(c, ("CREATE DATABASE \"" + name + "\"").c_str()));
    PQfinish(c);
  }
  raw("CREATE TABLE other_program (x INTEGER)");
  EXPECT_EQ(db::Database::open(path), db::InvalidFile);
  EXPECT_EQ(raw("SELECT count(*) FROM pg_class WHERE relname LIKE '\\_klv%'"), "0");
  // A missing database is made only when asked to.
  drop_company(path);
  db::OpenOptions no_create;
  no_create.create = false;
  EXPECT_EQ(db::Database::open(path, no_create), db::FileNotFound);
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  EXPECT_EQ(add_vendor("Alpha"), 1u);
}

TEST_F(ServerTest, ALostConnectionEndsTheTransactionAndIsSaidSo) {
  add_vendor("Alpha");
  ASSERT_EQ(db::logout(1, TVENDOR), 0);
  add_vendor("Beta");
  // The server ends this station's session (as a restart or a broken network would).
  const std::string db_name = raw("SELECT current_database()");
  raw("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '" + db_name +
      "' AND pid <> pg_backend_pid()");
  const std::string said = "The connection to the database server " + server_socket() + " was lost.";
  TVENDOR.clear();
  TV.VendorName = "Gamma";
  EXPECT_EQ(TVENDOR.add(), db::DriverError);
  EXPECT_EQ(db::driver_error(), said);
  // Nothing more is written within the transaction, not even on a new connection.
  EXPECT_TRUE(db::in_transaction());
  EXPECT_EQ(TVENDOR.add(), db::DriverError);
  EXPECT_EQ(db::commit(), db::DriverError);
  EXPECT_EQ(db::driver_error(), said);
  EXPECT_FALSE(db::in_transaction());
  EXPECT_EQ(db::connection_lost(), said);
  // The next operation connects again; the transaction's rows were never written.
  EXPECT_EQ(TVENDOR.records(), 1);
  EXPECT_EQ(db::logout(1, TVENDOR), 0);
  EXPECT_EQ(db::connection_lost(), "");
  EXPECT_EQ(add_vendor("Delta"), 2u);
  EXPECT_EQ(db::commit(), 0);
  // A rollback after the loss answers the same, and ends the transaction as well.
  ASSERT_EQ(db::logout(1, TVENDOR), 0);
  raw("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '" + db_name +
      "' AND pid <> pg_backend_pid()");
  EXPECT_EQ(db::rollback(), db::DriverError);
  EXPECT_FALSE(db::in_transaction());
  EXPECT_EQ(db::connection_lost(), said);
  EXPECT_EQ(TVENDOR.records(), 2);
}

TEST_F(ServerTest, ARefusedConnectionSaysWhichPartWasWrong) {
  const std::string where = "The database server " + server_socket();
  const std::string at = "?host=" + server_socket();
  db::OpenOptions existing;
  existing.create = false;
  // An unknown user, and a database that is not there.
  EXPECT_EQ(db::Database::open("postgresql://nosuchuser@/klv_nowhere" + at, existing), db::AccessDenied);
  EXPECT_EQ(db::driver_error(), where + " has no user nosuchuser.");
  EXPECT_EQ(db::Database::open("postgresql:///klv_nowhere" + at + "&user=postgres", existing), db::FileNotFound);
  EXPECT_EQ(db::driver_error(), where + " has no database klv_nowhere.");
}

// A listener that takes the connection and never answers (a server that hangs): the
// connection gives up after its time-out, and says which server did not answer.
TEST(ServerWaits, AServerThatNeverAnswersIsGivenUpOnAndNamed) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string port = std::to_string(ntohs(addr.sin_port));
  db::OpenOptions existing;
  existing.create = false;
  EXPECT_EQ(db::Database::open("postgresql://klv@127.0.0.1:" + port + "/acme?sslmode=disable", existing), db::DriverError);
  EXPECT_EQ(db::driver_error().rfind("The database server 127.0.0.1 port " + port + " did not answer: ", 0), 0u)
      << db::driver_error();
  ::close(listener);
}

// Within a transaction an add's number is reserved at once where every station sees it
// (others skip it while the transaction stays open), given up for the next one when a row
// numbered by hand took it meanwhile, and free again when the transaction is rolled back.
TEST_F(ServerTest, ANumberTakenWithinATransactionIsReservedForEveryStationAtOnce) {
  add_vendor("Alpha");
  std::atomic<int> stage{0};
  std::thread by_hand([&] {
    ASSERT_EQ(db::logout(5, TVENDOR), 0);
    TVENDOR.clear();
    TV.VendorID = 2;
    TV.VendorName = "by hand";
    EXPECT_EQ(TVENDOR.add(), 0);
    stage = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(db::commit(), 0);
    db::release_thread();
  });
  while (stage != 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(db::logout(5, TVENDOR), 0);
  EXPECT_EQ(add_vendor("Beta"), 3u);
  by_hand.join();
  db::Reservation elsewhere;
  std::thread other([&] {
    TVENDOR.clear();
    EXPECT_EQ(db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, elsewhere), 0) << db::error();
    db::release_thread();
  });
  other.join();
  EXPECT_EQ(elsewhere.number, 4);
  EXPECT_EQ(db::commit(), 0);
  EXPECT_EQ(db::release_number(elsewhere), 0);
  EXPECT_TRUE(db::reservations().empty());
  EXPECT_EQ(TVENDOR.records(), 3);
  // A transaction rolled back gives its numbers back.
  ASSERT_EQ(db::logout(5, TVENDOR), 0);
  EXPECT_EQ(add_vendor("Gone"), 4u);
  EXPECT_EQ(db::rollback(), 0);
  EXPECT_TRUE(db::reservations().empty());
  EXPECT_EQ(add_vendor("Gamma"), 4u);
}

// A transaction adding many rows reserves their numbers ahead in blocks: another station
// meanwhile is given a number above them, the rows keep their order, and what was
// reserved and not used is given back when the transaction ends, committed or not.
TEST_F(ServerTest, ManyAddsInATransactionReserveAheadAndGiveBackWhatTheyDidNotUse) {
  ASSERT_EQ(db::logout(5, TVENDOR), 0);
  std::vector<std::int64_t> numbers;
  for (int i = 0; i < 5; ++i) numbers.push_back(static_cast<std::int64_t>(add_vendor("V" + std::to_string(i))));
  db::Reservation elsewhere;
  std::thread other([&] {
    TVENDOR.clear();
    EXPECT_EQ(db::reserve_number(TVENDOR, TVENDOR.KeyVendorID, elsewhere), 0) << db::error();
    db::release_thread();
  });
  other.join();
  for (int i = 5; i < 10; ++i) numbers.push_back(static_cast<std::int64_t>(add_vendor("V" + std::to_string(i))));
  EXPECT_EQ(elsewhere.number, 8);  // 1, 2-3 and 4-7 were reserved ahead
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 9, 10, 11}));
  EXPECT_EQ(db::commit(), 0);
  const auto left = db::reservations();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].reservation.number, 8);
  EXPECT_EQ(db::release_number(elsewhere), 0);
  EXPECT_EQ(TVENDOR.records(), 10);

  ASSERT_EQ(db::logout(5, TVENDOR), 0);
  for (int i = 0; i < 4; ++i) add_vendor("Gone");
  EXPECT_EQ(db::rollback(), 0);
  EXPECT_TRUE(db::reservations().empty());
  EXPECT_EQ(add_vendor("Next"), 12u);
  EXPECT_TRUE(db::reservations().empty());
}

// A statement the server does not finish (a server stalled in the middle of it: here a
// trigger that sleeps) is given up after the statement time limit and said so by the
// server's name; a long operation raises the limit while it runs.
TEST_F(ServerTest, AStatementTheServerDoesNotFinishIsGivenUpAfterItsTimeLimit) {
  db::Database::close();
  db::OpenOptions quick;
  quick.statement_timeout_ms = 400;
  ASSERT_EQ(db::Database::open(path, quick), 0) << db::error();
  add_vendor("Alpha");
  raw("CREATE FUNCTION klv_test_stall() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(1.5); "
      "RETURN NEW; END $$; CREATE TRIGGER klv_test_stall BEFORE INSERT ON \"TVENDOR\" FOR EACH ROW EXECUTE "
      "FUNCTION klv_test_stall()");
  const std::string said = "The database server " + server_socket() +
                           " did not answer within 1 second: a statement ran past its time limit and was cancelled.";
  auto add = [] {
    TVENDOR.clear();
    TV.VendorName = "Stalled";
    return TVENDOR.add();
  };
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(add(), db::DriverError);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1300));
  EXPECT_EQ(db::driver_error(), said);
  // Within a transaction the statement fails alone; the transaction goes on.
  ASSERT_EQ(db::logout(1, TVENDOR), 0);
  EXPECT_EQ(add(), db::DriverError);
  EXPECT_EQ(db::driver_error(), said);
  EXPECT_TRUE(db::in_transaction());
  EXPECT_EQ(db::commit(), 0);
  {
    db::LongStatements longer(10);
    EXPECT_EQ(add(), 0) << db::error();
  }
  {
    // Raised within a transaction that is rolled back, the limit stays raised.
    ASSERT_EQ(db::logout(1, TVENDOR), 0);
    db::LongStatements longer(10);
    EXPECT_EQ(db::rollback(), 0);
    EXPECT_EQ(add(), 0) << db::error();
  }
  // The usual limit again once the long operation is over.
  EXPECT_EQ(add(), db::DriverError);
  EXPECT_EQ(db::driver_error(), said);
  EXPECT_EQ(TVENDOR.records(), 3);
}

TEST_F(ServerTest, AStationKilledInATransactionIsRolledBackAndOthersGoOn) {
  add_vendor("Alpha");
  db::Database::close();
  const pid_t child = ::fork();
  if (child == 0) {
    // Another station: writes in a transaction and dies before its end.
    if (db::Database::open(path) != 0 || db::logout(1, TVENDOR) != 0) ::_exit(2);
    TVENDOR.clear();
    TV.VendorID = 1;
    if (TVENDOR.get(TVENDOR.KeyVendorID) != 0) ::_exit(3);
    TV.VendorName = "half done";
    if (TVENDOR.put() != 0) ::_exit(4);
    add_vendor("never committed");
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the station stopped early: " << WEXITSTATUS(status);
  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorName.clipped(), "Alpha");
  EXPECT_EQ(TVENDOR.records(), 1);
  // Its row is free again: written at once.
  TV.VendorName = "after";
  ASSERT_EQ(db::logout(1, TVENDOR), 0);
  EXPECT_EQ(TVENDOR.put(), 0);
  EXPECT_EQ(db::commit(), 0);
}

// Two stations refresh the same table copy at once (the invoice forms' copy after an OK):
// the second waits for the first's transaction and then brings the copy up to date, where
// both wrote the same new row before and the second failed on its duplicate key.
TEST_F(ServerTest, TwoStationsCopyingOneTableAtOnceBothSucceed) {
  add_vendor("Alpha");
  ASSERT_EQ(db::copy_table(TVENDOR, "VendorsBak"), 0) << db::error();
  add_vendor("Beta");  // not in the copy yet: both copies below add it
  std::atomic<int> stage{0};
  std::thread first([&] {
    ASSERT_EQ(db::logout_all(5), 0);
    EXPECT_EQ(db::copy_table(TVENDOR, "VendorsBak"), 0) << db::error();
    stage = 1;
    while (stage != 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(db::commit(), 0);
    db::release_thread();
  });
  while (stage != 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  int second_rc = -1;
  std::string second_error;
  std::thread second([&] {
    second_rc = db::copy_table(TVENDOR, "VendorsBak");
    second_error = db::error();
    db::release_thread();
  });
  // The first copy's transaction is let go once the second is seen waiting for it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (raw("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'") ==
             "0" &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  stage = 2;
  first.join();
  second.join();
  EXPECT_EQ(second_rc, 0) << second_error;
  EXPECT_EQ(db::copy_table_rows("VendorsBak"), 2);
  add_vendor("Gamma");
  EXPECT_EQ(db::copy_table(TVENDOR, "VendorsBak"), 0) << db::error();
  EXPECT_EQ(db::copy_table_rows("VendorsBak"), 3);
}

// A backup kept inside the server drops the oldest generations beyond those kept in its
// own transaction: while the drop waits (another program reads the oldest), the stations
// still see only the generations kept, never one more; then the new one takes the oldest's
// place at once.
TEST_F(ServerTest, AGenerationDropsTheOldestInItsOwnTransaction) {
  add_vendor("Alpha");
  const std::filesystem::path folder = dir / "backups";
  std::vector<std::string> kept;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(db::backup_generation(folder, "company", 2), 0) << db::error();
  }
  kept = db::server_backups("company");
  ASSERT_EQ(kept.size(), 2u);
  PGconn* reader = PQconnectdb(path.c_str());
  ASSERT_EQ(PQstatus(reader), CONNECTION_OK) << PQerrorMessage(reader);
  PQclear(PQexec(reader, "BEGIN"));
  const std::string read_oldest = "SELECT count(*) FROM \"_klv_backup_" + kept[0] + "\".\"TVENDOR\"";
  PGresult* r = PQexec(reader, read_oldest.c_str());
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
  PQclear(r);
  int made_rc = -1;
  std::thread backup([&] {
    made_rc = db::backup_generation(folder, "company", 2);
    db::release_thread();
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (raw("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'") ==
             "0" &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(db::server_backups("company"), kept);  // the new one is not there before the oldest goes
  PQclear(PQexec(reader, "COMMIT"));
  PQfinish(reader);
  backup.join();
  EXPECT_EQ(made_rc, 0) << db::error();
  const std::vector<std::string> now = db::server_backups("company");
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0], kept[1]);
}

}  // namespace
}  // namespace dbtest

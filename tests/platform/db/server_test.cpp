// What the database server does where the embedded engine's single writer behaves
// otherwise: row locks with a time-out instead of a database-wide write lock, a database of
// another program refused, a station that dies mid-transaction rolled back by the server.
// An executable of its own, run against the test server only (KLV_TEST_PG); on the embedded
// engine the same promises are tested by reliability_test.cpp and repair_test.cpp.
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <thread>

#include "platform/db/errors.hpp"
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

}  // namespace
}  // namespace dbtest

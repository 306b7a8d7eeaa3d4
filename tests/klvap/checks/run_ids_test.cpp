// Check print run ids taken by two programs at once (two connections): never the same id,
// also before either has written a row of its run, and while one takes its id inside a
// long transaction (a check run waiting for the user). Run on the embedded database and,
// through ctest's server fixture (KLV_TEST_PG), on the database server.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "klvap/checks/CheckModule.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"

namespace {

namespace fs = std::filesystem;
namespace ck = klvap::checks;
using klv::rt::Long;
using namespace std::chrono_literals;

std::string server_socket() {
  const char* s = std::getenv("KLV_TEST_PG");
  return s && *s ? s : "";
}

class RunIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvrunidXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    const std::string socket = server_socket();
    if (socket.empty()) {
      path = (dir / "company.db").string();
    } else {
      static int serial = 0;
      database = "klvrunid_" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
      path = "postgresql:///" + database + "?host=" + socket + "&user=postgres";
    }
    ASSERT_EQ(klv::db::Database::open(path), 0) << klv::db::error();
  }
  void TearDown() override {
    if (klv::db::in_transaction()) klv::db::rollback();
    klv::db::Database::close();
    if (!database.empty()) {
      PGconn* c = PQconnectdb(("postgresql:///postgres?host=" + server_socket() + "&user=postgres").c_str());
      // The name is made above: letters, digits and '_' only.
      if (PQstatus(c) == CONNECTION_OK) PQclear(PQexec(c, ("DROP DATABASE IF EXISTS \"" + database + "\" WITH (FORCE)").c_str()));
      PQfinish(c);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // A row of run `run`, as the check record builder writes one.
  static void AddRow(Long run) {
    using namespace klvdata;
    APCPRINT.clear();
    APCP.RunID = run;
    APCP.CheckNumber = "1001";
    ASSERT_EQ(APCPRINT.add(), 0) << klv::db::error();
  }

  fs::path dir;
  std::string path, database;
};

TEST_F(RunIdTest, TwoProgramsTakingIdsAtOnceNeverGetTheSameOne) {
  // Rows of an earlier run are on file; the new ids lie above their run id.
  AddRow(40);
  constexpr int kEach = 25;
  std::vector<Long> ids[2];
  std::atomic<int> ready{0};
  auto program = [&](int n) {
    ready++;
    while (ready < 2) std::this_thread::yield();
    for (int i = 0; i < kEach; ++i) ids[n].push_back(ck::NewAPCPrintRunID());
    klv::db::release_thread();
  };
  std::thread a(program, 0), b(program, 1);
  a.join();
  b.join();
  std::set<Long> all;
  for (const auto& list : ids)
    for (Long id : list) {
      EXPECT_GT(id, 40);
      all.insert(id);
    }
  EXPECT_EQ(all.size(), 2u * kEach);
}

TEST_F(RunIdTest, AnIdTakenInsideAnOpenTransactionIsHeldForOthers) {
  // Program A, as a check run does: its transaction open, its id taken and its first row
  // written inside it, not yet committed.
  std::atomic<int> stage{0};
  Long a_id = 0, b_id = 0;
  std::atomic<bool> b_done{false};
  std::thread a([&] {
    ASSERT_EQ(klv::db::logout(5, klvdata::APVENDOR), 0) << klv::db::error();
    a_id = ck::NewAPCPrintRunID();
    AddRow(a_id);
    stage = 1;
    // The user answers the printing questions; then the run is posted.
    while (stage < 2) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(klv::db::commit(), 0);
    klv::db::release_thread();
  });
  while (stage < 1) std::this_thread::sleep_for(5ms);
  // Program B (an instant check at another station) takes its id meanwhile.
  std::thread b([&] {
    b_id = ck::NewAPCPrintRunID();
    b_done = true;
    klv::db::release_thread();
  });
  if (server_socket().empty()) {
    // The embedded database: B waits for the company's write lock until A's run ends.
    std::this_thread::sleep_for(200ms);
  } else {
    // The server has no company-wide write lock: B does not wait for A's run.
    for (int i = 0; i < 400 && !b_done; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(b_done) << "the id waited for another program's transaction";
  }
  stage = 2;
  b.join();
  a.join();
  EXPECT_NE(a_id, 0);
  EXPECT_NE(b_id, 0);
  EXPECT_NE(a_id, b_id);
  // A's run is committed with its rows; its id is still held, so a third program too gets
  // another.
  const Long c_id = ck::NewAPCPrintRunID();
  EXPECT_NE(c_id, a_id);
  EXPECT_NE(c_id, b_id);
}

// On the server an id taken inside the thread's transaction is taken on a connection of
// its own: when that connection cannot be had, the caller gets no id and the reason, never
// a blank one.
TEST_F(RunIdTest, AnIdNotHadOnItsOwnConnectionComesWithTheReason) {
  if (server_socket().empty()) GTEST_SKIP() << "the own connection is the server's";
  auto allow = [&](bool on) {
    PGconn* c = PQconnectdb(("postgresql:///postgres?host=" + server_socket() + "&user=postgres").c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    // The name is made above: letters, digits and '_' only.
    PGresult* r = PQexec(c, ("ALTER DATABASE \"" + database + "\" ALLOW_CONNECTIONS " + (on ? "true" : "false")).c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
  };
  ASSERT_EQ(klv::db::logout(5, klvdata::APVENDOR), 0) << klv::db::error();  // the check run's transaction
  allow(false);
  const Long id = ck::NewAPCPrintRunID();
  const std::string why = klv::db::error();
  allow(true);
  EXPECT_EQ(id, 0);
  EXPECT_NE(why.find("not currently accepting connection"), std::string::npos) << "the own connection's reason: " << why;
  EXPECT_EQ(klv::db::rollback(), 0);
}

}  // namespace

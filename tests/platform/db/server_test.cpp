// What the database server does where the embedded engine's single writer behaves
// otherwise: row locks with a time-out instead of a database-wide write lock, a database of
// another program refused, a station that dies mid-transaction rolled back by the server.
// An executable of its own, run against the test server only (KLV_TEST_PG); on the embedded
// engine the same promises are tested by reliability_test.cpp and repair_test.cpp.
#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/backup.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/internal.hpp"
#include "platform/db/open_files.hpp"
#include "platform/db/pg_connect.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/db/server_wait.hpp"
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
  EXPECT_EQ(db::error(), said);  // told as the sentence it is, without the engine's code
  EXPECT_EQ(TVENDOR.error(), said);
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

// A listening socket on a free port of the loopback address: a stand-in server the test
// answers (or does not) itself.
void ListenOnLoopback(int& listener, std::string& port) {
  listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  port = std::to_string(ntohs(addr.sin_port));
}

// A listener that takes the connection and never answers (a server that hangs): the
// connection gives up after its time-out, and says which server did not answer.
TEST(ServerWaits, AServerThatNeverAnswersIsGivenUpOnAndNamed) {
  int listener = -1;
  std::string port;
  ASSERT_NO_FATAL_FAILURE(ListenOnLoopback(listener, port));
  db::OpenOptions existing;
  existing.create = false;
  EXPECT_EQ(db::Database::open("postgresql://klv@127.0.0.1:" + port + "/acme?sslmode=disable", existing), db::DriverError);
  EXPECT_EQ(db::driver_error().rfind("The database server 127.0.0.1 port " + port + " did not answer within ", 0), 0u)
      << db::driver_error();
  ::close(listener);
}

// A server that lets the station in and at once ends the session (a restart's fast shutdown
// reaching a session just begun): its "terminating connection" arrives right behind its
// word that the connection is ready, in one read. The station says the connection was
// lost, and the server's own words never reach its standard error.
TEST(ServerWaits, ASessionEndedAsItBeginsIsToldInASentenceAndNotOnStandardError) {
  int listener = -1;
  std::string port;
  ASSERT_NO_FATAL_FAILURE(ListenOnLoopback(listener, port));
  std::thread server([listener] {
    const int s = ::accept(listener, nullptr, nullptr);
    if (s < 0) return;
    // The startup message: its length, then the rest of it.
    unsigned char head[4];
    std::size_t got = 0;
    while (got < 4) {
      const ssize_t n = ::read(s, head + got, 4 - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    std::size_t rest = got == 4 ? ((std::size_t{head[0]} << 24) | (head[1] << 16) | (head[2] << 8) | head[3]) - 4 : 0;
    for (char skip[256]; rest > 0;) {
      const ssize_t n = ::read(s, skip, std::min(rest, sizeof skip));
      if (n <= 0) break;
      rest -= static_cast<std::size_t>(n);
    }
    auto message = [](char type, const std::string& body) {
      const std::uint32_t n = htonl(static_cast<std::uint32_t>(body.size() + 4));
      return std::string(1, type) + std::string(reinterpret_cast<const char*>(&n), 4) + body;
    };
    using namespace std::string_literals;
    const std::string words =
        message('R', "\0\0\0\0"s) + message('Z', "I") +
        message('E', "SFATAL\0VFATAL\0C57P01\0Mterminating connection due to administrator command\0\0"s);
    [[maybe_unused]] const ssize_t sent = ::write(s, words.data(), words.size());
    ::close(s);
  });
  db::OpenOptions existing;
  existing.create = false;
  testing::internal::CaptureStderr();
  const int rc = db::Database::open("postgresql://klv@127.0.0.1:" + port + "/acme?sslmode=disable&gssencmode=disable",
                                    existing);
  const std::string err = testing::internal::GetCapturedStderr();
  server.join();
  ::close(listener);
  EXPECT_EQ(rc, db::DriverError);
  EXPECT_EQ(db::driver_error(), "The connection to the database server 127.0.0.1 port " + port + " was lost.");
  EXPECT_EQ(err, "");
}

// A database server of the test's own (scripts/pg-server), whose processes the test stops
// and lets run again (SIGSTOP, SIGCONT): a server that hangs while the kernel still takes
// the connection's data, so that no keepalive and no time-out of the network ever fires.
class OwnServer {
public:
  OwnServer() : dir_("/tmp/klvpgstop-" + std::to_string(::getpid())) { ok_ = script("start"); }
  ~OwnServer() {
    signal_all(SIGCONT);
    script("stop");
  }
  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_; }
  // A fast shutdown (every session ended) and a start, the data kept.
  bool restart() const { return script("restart"); }
  long postmaster() const {
    std::ifstream pidfile(dir_ + "/data/postmaster.pid");
    long pid = 0;
    return pidfile >> pid ? pid : 0;
  }
  // The postmaster and every process it started.
  void signal_all(int sig) const {
    const long postmaster = this->postmaster();
    if (postmaster <= 0) return;
    ::kill(static_cast<pid_t>(postmaster), sig);
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
      std::ifstream stat(e.path() / "stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      // pid (name) state ppid ...: the name may hold spaces, so read after its ')'.
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 1));
      std::string state;
      long ppid = 0;
      if (rest >> state >> ppid && ppid == postmaster) ::kill(static_cast<pid_t>(std::stol(e.path().filename().string())), sig);
    }
  }

private:
  bool script(const char* what) const {
    const char* s = std::getenv("KLV_PG_SERVER_SCRIPT");
    if (!s || !*s) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::execl(s, s, what, dir_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::string dir_;
  bool ok_ = false;
};

// A station in the middle of its transaction when the server stops: the station waits no
// longer than its statement time limit and a margin, says which server did not answer and
// for how long, and gives the connection up; nothing of the transaction is saved.
TEST(ServerWaits, AStoppedServerIsGivenUpOnAndNothingHalfWrittenIsSaved) {
  OwnServer server;
  ASSERT_TRUE(server.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
  db::OpenOptions quick;
  quick.statement_timeout_ms = 1000;  // answers awaited 1 + 3 seconds
  const std::string path = "postgresql:///klv_stopped?host=" + server.dir() + "&user=postgres";
  ASSERT_EQ(db::Database::open(path, quick), 0) << db::error();
  add_vendor("Alpha");
  ASSERT_EQ(db::logout(5, TVENDOR), 0);
  add_vendor("Beta");
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  TV.VendorName = "Alpha changed";

  server.signal_all(SIGSTOP);
  EXPECT_EQ(TVENDOR.put(), db::DriverError);
  const std::string said = "The database server " + server.dir() +
                           " did not answer within 4 seconds, and the connection to it was given up; what was being "
                           "written was not saved.";
  EXPECT_EQ(db::driver_error(), said);
  EXPECT_EQ(db::connection_lost(), said);
  EXPECT_EQ(db::rollback(), db::DriverError);
  EXPECT_FALSE(db::in_transaction());

  server.signal_all(SIGCONT);
  EXPECT_EQ(TVENDOR.records(), 1);
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0) << db::error();
  EXPECT_EQ(TV.VendorName.clipped(), "Alpha");
  db::Database::close();
}

// A server whose every connection a station may have is taken: the station is told so in
// a sentence that names the server and says what to do, whole (longer than the 150
// characters the layer once cut its texts at) and without a code.
TEST(ServerWaits, AServerWithEveryConnectionTakenSaysSoWhole) {
  OwnServer server;
  ASSERT_TRUE(server.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
  const std::string as_admin = "postgresql:///postgres?host=" + server.dir() + "&user=postgres";
  auto run = [&](const char* sql) {
    PGconn* c = PQconnectdb(as_admin.c_str());
    PGresult* r = PQexec(c, sql);
    const bool done = PQresultStatus(r) == PGRES_COMMAND_OK;
    EXPECT_TRUE(done) << sql << ": " << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
  };
  // All but 4 of the server's connections kept for its administrators: a small server
  // for the stations' role.
  run("ALTER SYSTEM SET superuser_reserved_connections = 296");
  run("CREATE ROLE klv_clerk LOGIN");
  ASSERT_TRUE(server.restart());
  const std::string as_clerk = "postgresql:///postgres?host=" + server.dir() + "&user=klv_clerk";
  std::vector<PGconn*> taken;
  while (taken.size() < 50) {
    PGconn* c = PQconnectdb(as_clerk.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      PQfinish(c);
      break;
    }
    taken.push_back(c);
  }
  EXPECT_GE(taken.size(), 1u);
  EXPECT_LT(taken.size(), 50u);
  db::OpenOptions existing;
  existing.create = false;
  EXPECT_EQ(db::Database::open(as_clerk, existing), db::DriverError);
  const std::string said = "The database server " + server.dir() +
                           " has reached its limit of connections (max_connections) and did not let this station in. "
                           "Try again once another station has closed the program; should it go on, the server's "
                           "administrator can raise the limit (a station takes up to 4 connections to the server).";
  EXPECT_EQ(db::driver_error(), said);
  EXPECT_EQ(db::error(), said);
  EXPECT_EQ(db::error_sentence(), said);
  for (PGconn* c : taken) PQfinish(c);
}

// What the person was asked about a silent server, and on which thread.
struct SilenceAsked {
  std::vector<int> seconds;
  std::vector<std::string> servers;
  std::vector<std::thread::id> threads;
  std::chrono::steady_clock::time_point first;
};

// A station in the middle of its work when the server's processes stop: within 15 seconds
// of the server's last word it is asked whether to keep waiting (on the thread the person
// works on, also for a backup's copy on a thread of its own). Giving up leaves nothing of
// the work saved, and the station works again once the server runs; keeping waiting lets
// the work finish when the server runs again.
TEST(ServerWaits, AStationIsAskedWithinFifteenSecondsOfSilenceAndGivingUpSavesNothing) {
  OwnServer server;
  ASSERT_TRUE(server.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
  const std::string path = "postgresql:///klv_silent?host=" + server.dir() + "&user=postgres";
  ASSERT_EQ(db::Database::open(path, db::OpenOptions{}), 0) << db::error();
  add_vendor("Alpha");
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("klv-silent-" + std::to_string(::getpid()));
  ASSERT_EQ(db::backup_generation(folder, "company", 5), 0) << db::error();
  const std::size_t backups = db::server_backups("company").size() + db::backup_generations(folder, "company").size();

  SilenceAsked asked;
  db::ServerSilence answer = db::ServerSilence::GiveUp;
  db::set_server_silence_question([&](const std::string& srv, int seconds, db::ServerWait) {
    if (asked.seconds.empty()) asked.first = std::chrono::steady_clock::now();
    asked.seconds.push_back(seconds);
    asked.servers.push_back(srv);
    asked.threads.push_back(std::this_thread::get_id());
    if (answer == db::ServerSilence::KeepWaiting) server.signal_all(SIGCONT);
    return answer;
  });
  auto stop = [&] {
    asked = SilenceAsked{};
    server.signal_all(SIGSTOP);
    return std::chrono::steady_clock::now();
  };
  const std::string gave_up = ", and this station stopped waiting for it: what was being written was not saved.";

  // An invoice being saved.
  ASSERT_EQ(db::logout(5, TVENDOR), 0);
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  TV.VendorName = "Alpha changed";
  auto stopped = stop();
  EXPECT_EQ(TVENDOR.put(), db::DriverError);
  ASSERT_EQ(asked.seconds.size(), 1u);
  EXPECT_LE(asked.first - stopped, std::chrono::seconds(db::kServerSilenceAskSeconds));
  EXPECT_EQ(asked.threads[0], std::this_thread::get_id());
  EXPECT_EQ(asked.servers[0], "The database server " + server.dir());
  const std::string said = "The database server " + server.dir() + " did not answer for " +
                           std::to_string(asked.seconds[0]) + " seconds" + gave_up;
  EXPECT_EQ(db::driver_error(), said);
  EXPECT_EQ(db::connection_lost(), said);
  EXPECT_EQ(db::rollback(), db::DriverError);
  EXPECT_FALSE(db::in_transaction());
  server.signal_all(SIGCONT);
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0) << db::error();
  EXPECT_EQ(TV.VendorName.clipped(), "Alpha");

  // The backup before a posting: copied on the station's connection when the server keeps
  // it inside (else copied on a connection of its own, whose making is bounded already).
  stopped = stop();
  EXPECT_EQ(db::backup_generation(folder, "company", 5), db::DriverError);
  EXPECT_LE(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(db::kServerSilenceAskSeconds + 3));
  ASSERT_EQ(asked.seconds.size(), 1u) << db::driver_error();
  EXPECT_EQ(asked.threads[0], std::this_thread::get_id());
  EXPECT_NE(db::driver_error().find(gave_up), std::string::npos) << db::driver_error();
  server.signal_all(SIGCONT);
  EXPECT_EQ(db::server_backups("company").size() + db::backup_generations(folder, "company").size(), backups);

  // Kept waiting: the server runs again and the work is saved.
  answer = db::ServerSilence::KeepWaiting;
  ASSERT_EQ(db::logout(5, TVENDOR), 0);
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  TV.VendorName = "Alpha kept";
  stop();
  EXPECT_EQ(TVENDOR.put(), 0) << db::error();
  EXPECT_EQ(asked.seconds.size(), 1u);
  EXPECT_EQ(db::commit(), 0) << db::error();
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorName.clipped(), "Alpha kept");

  db::set_server_silence_question({});
  db::Database::close();
  std::filesystem::remove_all(folder);
}

// A statement the server is still running past the first look (a long copy under a long
// operation's limit) is waited for without a question: the server answers a second
// connection and names the statement active.
TEST_F(ServerTest, AStatementTheServerIsStillRunningIsWaitedForWithoutAQuestion) {
  int questions = 0;
  db::set_server_silence_question([&](const std::string&, int, db::ServerWait) {
    ++questions;
    return db::ServerSilence::GiveUp;
  });
  const auto t0 = std::chrono::steady_clock::now();
  {
    db::LongStatements longer(db::kLongStatementSeconds);
    EXPECT_NO_THROW(db::connection().exec("SELECT pg_sleep(" + std::to_string(db::kServerSilenceAskSeconds - 2) + ")"));
  }
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::seconds(db::kServerSilenceLookSeconds));
  EXPECT_EQ(questions, 0);
  db::set_server_silence_question({});
}

// A server shutting down (here a smart shutdown waiting for a session still open) refuses
// new connections: the station asks again until its connection time-out has passed, then
// says what is happening and what to do instead of the server's own words.
TEST(ServerWaits, AServerShuttingDownIsWaitedForAndThenNamed) {
  OwnServer server;
  ASSERT_TRUE(server.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
  PGconn* held = PQconnectdb(("host=" + server.dir() + " dbname=postgres user=postgres").c_str());
  ASSERT_EQ(PQstatus(held), CONNECTION_OK) << PQerrorMessage(held);
  ASSERT_EQ(::kill(static_cast<pid_t>(server.postmaster()), SIGTERM), 0);  // a smart shutdown
  db::OpenOptions existing;
  existing.create = false;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(db::Database::open("postgresql:///postgres?host=" + server.dir() + "&user=postgres&connect_timeout=2", existing),
            db::DriverError);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));  // asked again meanwhile
  EXPECT_EQ(db::driver_error(), "The database server " + server.dir() +
                                    " is shutting down (stopped or restarted by its administrator) and did not let "
                                    "this station in within 2 seconds. Try again once it runs again.");
  PQfinish(held);
}

// The server library's refusals as the station words them: what happened and what to do.
TEST(ServerRefusals, EachSaysWhatHappenedAndWhatToDo) {
  const std::filesystem::path open_file = std::filesystem::temp_directory_path() /
                                          ("klv-pgpass-" + std::to_string(::getpid()));
  { std::ofstream(open_file) << "dbhost:5432:*:klv:secret\n"; }
  std::filesystem::permissions(open_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                              std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  const std::string server = "The database server dbhost";
  struct Case {
    std::string message, password_file, said;
  } cases[] = {
      {"connection to server at \"dbhost\" (10.0.0.5), port 5432 failed: FATAL:  the database system is shutting down",
       "", server + " is shutting down (stopped or restarted by its administrator) and did not let this station in "
                    "within 10 seconds. Try again once it runs again."},
      {"connection to server at \"dbhost\" (10.0.0.5), port 5432 failed: FATAL:  the database system is starting up", "",
       server + " is starting up and did not let this station in within 10 seconds. Try again in a minute; should it "
                "go on, the server's administrator can see why in its log."},
      {"connection to server at \"dbhost\" (10.0.0.5), port 5432 failed: FATAL:  pg_hba.conf rejects connection for "
       "host \"10.0.0.9\", user \"klv\", database \"acme\", no encryption",
       "", server + " does not let user klv into the database acme from this station: its access rules (pg_hba.conf) "
                    "do not allow it. The server's administrator can allow it."},
      {"connection to server at \"dbhost\" (10.0.0.5), port 5432 failed: FATAL:  no pg_hba.conf entry for host "
       "\"10.0.0.9\", user \"klv\", database \"acme\", SSL off",
       "", server + " does not let user klv into the database acme from this station: its access rules (pg_hba.conf) "
                    "do not allow it. The server's administrator can allow it."},
      {"server does not support SSL, but SSL was required", "",
       server + " does not offer TLS, which the company's settings require (TLS require in the Database section of "
                "company.ini). The server's administrator can turn TLS on, or the setting can be made prefer."},
      {"connection to server at \"dbhost\" (10.0.0.5), port 5432 failed: fe_sendauth: no password supplied",
       open_file.string(),
       server + " asks for the password of user klv. The password file " + open_file.string() +
           " was not read because other users may read it (mode 0644): make it readable by you alone (chmod 600 " +
           open_file.string() + ") and try again."},
      {"connection to server at \"dbhost\" (10.0.0.5), port 5432 failed: fe_sendauth: no password supplied",
       "/nonexistent/.pgpass",
       server + " asks for the password of user klv, and none was given: put it in the password file "
                "/nonexistent/.pgpass (host:port:database:user:password, readable by you alone) or in PGPASSWORD."},
      // A server restarted under the stations (the office day): between its shutdown and its
      // start nothing listens at its socket, and while it shuts down it may close a new
      // connection without a word. These reached the clerk as the library wrote them.
      {"connection to server on socket \"/tmp/db/.s.PGSQL.5432\" failed: No such file or directory\n\tIs the server "
       "running locally and accepting connections on that socket?",
       "", server + " is not running (nothing answered at its address: stopped, or restarting) and did not let this "
                    "station in within 10 seconds. Try again once it runs again; should it go on, the server's "
                    "administrator can start it."},
      {"connection to server at \"dbhost\" (10.0.0.5), port 5432 failed: Connection refused", "",
       server + " is not running (nothing answered at its address: stopped, or restarting) and did not let this "
                "station in within 10 seconds. Try again once it runs again; should it go on, the server's "
                "administrator can start it."},
      {"connection to server on socket \"/tmp/db/.s.PGSQL.5432\" failed: server closed the connection unexpectedly\n\t"
       "This probably means the server terminated abnormally",
       "", server + " ended the connection while letting this station in (it may be restarting) and did not let it "
                    "in within 10 seconds. Try again in a minute; should it go on, the server's administrator can see "
                    "why in its log."},
      // A time-out the server's own settings give every session, not a restart.
      {"connection to server on socket \"/tmp/db/.s.PGSQL.5432\" failed: FATAL:  terminating connection due to "
       "idle-session timeout\nserver closed the connection unexpectedly\n\tThis probably means the server terminated "
       "abnormally",
       "", server + " ended this station's session by a time-out its settings give sessions (idle_session_timeout or "
                    "the like) and did not let it in within 10 seconds. The server's administrator can see the "
                    "setting in its configuration."},
      {"timeout expired", "", server + " did not answer within 10 seconds."},
      // Every connection the server allows taken: by its stations, or by a limit set on the
      // user or the database.
      {"connection to server at \"127.0.0.1\", port 5433 failed: FATAL:  remaining connection slots are reserved "
       "for non-replication superuser connections",
       "", server + " has reached its limit of connections (max_connections) and did not let this station in. Try "
                    "again once another station has closed the program; should it go on, the server's administrator "
                    "can raise the limit (a station takes up to 4 connections to the server)."},
      {"connection to server at \"dbhost\" (10.0.0.5), port 5432 failed: FATAL:  sorry, too many clients already", "",
       server + " has reached its limit of connections (max_connections) and did not let this station in. Try again "
                "once another station has closed the program; should it go on, the server's administrator can raise "
                "the limit (a station takes up to 4 connections to the server)."},
      {"connection to server at \"dbhost\" (10.0.0.5), port 5432 failed: FATAL:  too many connections for role "
       "\"klv\"",
       "", server + " has reached the limit of connections it allows user klv and did not let this station in. Try "
                    "again once another station has closed the program; should it go on, the server's administrator "
                    "can raise the limit (a station takes up to 4 connections to the server)."},
      {"connection to server on socket \"/tmp/db/.s.PGSQL.5432\" failed: FATAL:  terminating connection due to "
       "administrator command",
       "", server + " is shutting down (stopped or restarted by its administrator) and did not let this station in "
                    "within 10 seconds. Try again once it runs again."},
  };
  for (const Case& c : cases) {
    db::internal::RefusalFacts f;
    f.message = c.message;
    f.server = "dbhost";
    f.user = "klv";
    f.database = "acme";
    f.tls = "require";
    f.password_file = c.password_file;
    EXPECT_EQ(db::internal::refusal_of(f).text, c.said) << c.message;
  }
  std::filesystem::remove(open_file);
}

// The settings a station gives as its connection starts: a server older than a setting
// refuses the start naming it, and is asked again without that one alone; once its version
// is known, those it would not know are left out.
TEST(ServerSessionSettings, AnOlderServerIsAskedAgainWithoutTheSettingItRefused) {
  const std::string all = db::internal::with_session_settings("-c jit=off");
  for (const char* given : {"-c search_path=\"$user\",public", "-c idle_session_timeout=0", "-c transaction_timeout=0",
                            "-c default_transaction_read_only=off", "-c exit_on_error=off"})
    EXPECT_NE(all.find(given), std::string::npos) << given;
  const std::string fewer = db::internal::without_refused_setting(
      all, "connection to server on socket \"/tmp/db/.s.PGSQL.5432\" failed: FATAL:  unrecognized configuration "
           "parameter \"idle_session_timeout\"");
  EXPECT_EQ(fewer.find("idle_session_timeout"), std::string::npos) << fewer;
  EXPECT_EQ(fewer.size() + std::string(" -c idle_session_timeout=0").size(), all.size()) << fewer;
  EXPECT_EQ(db::internal::without_refused_setting(all, "FATAL:  password authentication failed for user \"klv\""), "");
  EXPECT_EQ(db::internal::with_session_settings("", 150000).find("transaction_timeout"), std::string::npos);
  EXPECT_NE(db::internal::with_session_settings("", 150000).find("idle_session_timeout=0"), std::string::npos);
  EXPECT_EQ(db::internal::with_session_settings("", 130000).find("idle_session_timeout"), std::string::npos);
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

// Within one transaction a row added with its own number above the highest committed one
// (a posted invoice line that keeps its id), then a row numbered by the layer: the number
// reserved for it is the one the transaction's own row holds, which the numbering
// connection cannot see; the add takes the next number free in the transaction's view
// instead of failing with a duplicate key.
TEST_F(ServerTest, AnAddWhoseNumberARowOfItsOwnTransactionHoldsTakesTheNextOne) {
  add_vendor("Alpha");
  ASSERT_EQ(db::logout(5, TVENDOR), 0);
  TVENDOR.clear();
  TV.VendorID = 2;
  TV.VendorName = "keeps its number";
  ASSERT_EQ(TVENDOR.add(), 0) << db::error();
  TVENDOR.clear();
  TV.VendorName = "numbered";
  ASSERT_EQ(TVENDOR.add(), 0) << db::error();
  EXPECT_EQ(TV.VendorID, 3u);
  EXPECT_EQ(add_vendor("next"), 4u);
  EXPECT_EQ(db::commit(), 0) << db::error();
  EXPECT_TRUE(db::reservations().empty());
  EXPECT_EQ(TVENDOR.records(), 4);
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

// Another station changes a row and commits while a copy is under way, between the copy's
// statements (a trigger of the test's own makes the copy's removal of old rows take a
// second): the copy succeeds, and the next one brings that row in. Before, the copy's
// insert read the notes of changed rows anew, met the row's old copy and failed on its
// duplicate key ("Creates Duplicate Key (40) Backing up APDetB" after an invoice's OK).
TEST_F(ServerTest, ARowChangedAtAnotherStationWhileACopyIsUnderWayIsTakenByTheNextCopy) {
  add_vendor("Alpha");
  add_vendor("Beta");
  ASSERT_EQ(db::copy_table(TVENDOR, "VendorsBak"), 0) << db::error();
  const auto rename = [](klv::rt::ULong id, const char* name) {
    TVENDOR.clear();
    TV.VendorID = id;
    ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
    TV.VendorName = name;
    ASSERT_EQ(TVENDOR.put(), 0) << db::error();
  };
  rename(1, "Alpha 2");  // noted: the next copy removes its old copy and copies it again
  raw("CREATE FUNCTION klv_test_slow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(1); RETURN NULL; "
      "END $$");
  raw("CREATE TRIGGER klv_test_slow BEFORE DELETE ON \"_klv_copy_VendorsBak\" FOR EACH STATEMENT EXECUTE FUNCTION "
      "klv_test_slow()");
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    rename(2, "Beta 2");  // committed while the copy sleeps in its removal
    db::release_thread();
  });
  const int rc = db::copy_table(TVENDOR, "VendorsBak");
  const std::string error = db::error();
  other.join();
  raw("DROP TRIGGER klv_test_slow ON \"_klv_copy_VendorsBak\"");
  raw("DROP FUNCTION klv_test_slow()");
  EXPECT_EQ(rc, 0) << error;
  const std::string copied = "SELECT string_agg(rtrim(\"VendorName\"), ',' ORDER BY \"VendorID\") FROM \"_klv_copy_VendorsBak\"";
  EXPECT_EQ(raw(copied), "Alpha 2,Beta");
  EXPECT_EQ(db::copy_table(TVENDOR, "VendorsBak"), 0) << db::error();
  EXPECT_EQ(raw(copied), "Alpha 2,Beta 2");
}

// A backup kept inside the server drops the oldest generations beyond those kept in its
// own transaction: while the drop waits (another program reads one of them), the stations
// still see only the generations kept, never one more; then the new one takes their place
// at once (the oldest of them refilled as the new one, the other dropped).
TEST_F(ServerTest, AGenerationDropsTheOldestInItsOwnTransaction) {
  add_vendor("Alpha");
  const std::filesystem::path folder = dir / "backups";
  std::vector<std::string> kept;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(db::backup_generation(folder, "company", 3), 0) << db::error();
  }
  kept = db::server_backups("company");
  ASSERT_EQ(kept.size(), 3u);
  PGconn* reader = PQconnectdb(path.c_str());
  ASSERT_EQ(PQstatus(reader), CONNECTION_OK) << PQerrorMessage(reader);
  PQclear(PQexec(reader, "BEGIN"));
  const std::string read_dropped = "SELECT count(*) FROM \"_klv_backup_" + kept[1] + "\".\"TVENDOR\"";
  PGresult* r = PQexec(reader, read_dropped.c_str());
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
  EXPECT_EQ(now[0], kept[2]);
}

// A generation's copies go to the server together: its round trips do not grow with the
// company's tables. Statements sent together in a transaction are undone together when one
// fails, and the transaction goes on.
TEST_F(ServerTest, AGenerationsCopiesAreSentTogetherAndAFailureUndoesThemAll) {
  add_vendor("Alpha");
  const std::filesystem::path folder = dir / "backups";
  ASSERT_EQ(db::backup_generation(folder, "company", 5), 0) << db::error();  // statements prepared
  auto generation = [&] {
    const std::uint64_t before = db::server_round_trips();
    EXPECT_EQ(db::backup_generation(folder, "company", 5), 0) << db::error();
    const std::uint64_t trips = db::server_round_trips() - before;
    return std::make_pair(trips, db::server_backup_tables(db::server_backups("company").back()).size());
  };
  const auto [few_trips, few_tables] = generation();
  for (int i = 0; i < 8; ++i) raw("CREATE TABLE \"extra" + std::to_string(i) + "\" (\"x\" BIGINT)");
  const auto [trips, tables] = generation();
  EXPECT_EQ(tables, few_tables + 8);
  EXPECT_EQ(trips, few_trips);

  db::Connection& c = db::connection();
  c.exec("BEGIN");
  EXPECT_THROW(c.exec_all({"CREATE TABLE \"together_a\" (x BIGINT)", "CREATE TABLE \"together_a\" (x BIGINT)",
                           "CREATE TABLE \"together_b\" (x BIGINT)"}),
               db::DbError);
  c.exec_all({"CREATE TABLE \"together_c\" (x BIGINT)", "INSERT INTO \"together_c\" VALUES (1)"});
  c.exec("COMMIT");
  EXPECT_EQ(raw("SELECT count(*) FROM pg_class WHERE relname IN ('together_a', 'together_b')"), "0");
  EXPECT_EQ(raw("SELECT count(*) FROM \"together_c\""), "1");
}


// A station's process lock when the server restarts under it: the session that held the
// lock ended with the restart, so the process asks the server again and takes the lock
// again while it is free; when another station has taken it in between, the lock is no
// longer this process's and the other station is named. The other station is a process
// with a host name of its own.
TEST(ServerWaits, AProcessLockLostInARestartIsTakenAgainOrLeftToTheStationThatHasIt) {
  OwnServer server;
  ASSERT_TRUE(server.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
  const std::string path = "postgresql:///klv_held?host=" + server.dir() + "&user=postgres";
  ASSERT_EQ(db::Database::open(path, db::OpenOptions{}), 0) << db::error();
  db::Database::close();  // not shared with the station started next
  const std::string lock = "check run 001";

  // Station B: takes the lock when told ('t'), says 'h' (held) or 'x' (not), and ends when
  // told anything else or when this process ends.
  int to_b[2], from_b[2];
  // Not handed on to the server the restarts start.
  ASSERT_EQ(::pipe2(to_b, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(from_b, O_CLOEXEC), 0);
  const pid_t b = ::fork();
  if (b == 0) {
    ::close(to_b[1]);
    ::close(from_b[0]);
    char c = 0;
    if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname("station-b", 9) != 0) ::_exit(100);
    db::OpenOptions existing;
    existing.create = false;
    if (db::Database::open(path, existing) != 0) ::_exit(101);
    while (::read(to_b[0], &c, 1) == 1 && c == 't') {
      c = db::take_process_lock(lock, "BOB") == 0 ? 'h' : 'x';
      (void)!::write(from_b[1], &c, 1);
    }
    ::_exit(0);
  }
  ::close(to_b[0]);
  ::close(from_b[1]);
  struct Ends {
    pid_t pid;
    ~Ends() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } ends{b};
  ASSERT_EQ(db::Database::open(path, db::OpenOptions{}), 0) << db::error();
  ASSERT_EQ(db::take_process_lock(lock, "ADM"), 0) << db::error();
  auto b_takes = [&] {
    const char t = 't';
    EXPECT_EQ(::write(to_b[1], &t, 1), 1);
    pollfd p{from_b[0], POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, 30000) == 1) {
      EXPECT_EQ(::read(from_b[0], &c, 1), 1);
    }
    return c;
  };

  ASSERT_EQ(b_takes(), 'x');
  // Restarted with no other station at the lock: asked again, it is taken again, and B
  // still cannot have it.
  ASSERT_TRUE(server.restart());
  EXPECT_TRUE(db::holds_process_lock(lock));
  EXPECT_EQ(b_takes(), 'x') << "the lock was left free after the restart";
  db::ProcessLockHolder holder;
  EXPECT_EQ(db::take_process_lock("check run 002", "BOB", &holder), 0);
  db::release_process_lock("check run 002");

  // Restarted again while this process sleeps (its keeping paused), and B takes the lock
  // before this process asks: it is B's.
  db::pause_process_lock_keeping(true);
  ASSERT_TRUE(server.restart());
  ASSERT_EQ(b_takes(), 'h');
  db::pause_process_lock_keeping(false);
  EXPECT_FALSE(db::holds_process_lock(lock));
  EXPECT_EQ(db::take_process_lock(lock, "ADM", &holder), db::FileLocked);
  EXPECT_EQ(holder.station, "station-b");
  EXPECT_EQ(holder.pid, b);
  EXPECT_EQ(holder.owner, "BOB");

  ::close(to_b[1]);
  ::close(from_b[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(b, &status, 0), b);
  ends.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // B ended: the lock is had here again.
  int rc = db::FileLocked;
  for (int i = 0; i < 100 && rc == db::FileLocked; ++i) {
    rc = db::take_process_lock(lock, "ADM");
    if (rc == db::FileLocked) ::usleep(50000);
  }
  EXPECT_EQ(rc, 0);
  db::release_process_lock(lock);
  db::Database::close();
}


// A table another connection holds locked (another program's LOCK TABLE, an index
// rebuild) keeps a read waiting past the lock time-out: the station asks whether to keep
// waiting, within 15 seconds, and reads once the lock is let go; given up, the read fails
// with 32 and a sentence, never the server's own text. The company's opening too.
TEST_F(ServerTest, ATableLockedByAnotherConnectionIsWaitedForWithTheQuestion) {
  add_vendor("Alpha");
  for (const db::ServerSilence answer : {db::ServerSilence::KeepWaiting, db::ServerSilence::GiveUp}) {
    const bool keep = answer == db::ServerSilence::KeepWaiting;
    SCOPED_TRACE(keep ? "kept waiting" : "given up");
    db::Database::close();
    PGconn* other = PQconnectdb(path.c_str());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK) << PQerrorMessage(other);
    PQclear(PQexec(other, "BEGIN"));
    PGresult* locked = PQexec(other, "LOCK TABLE \"TVENDOR\" IN ACCESS EXCLUSIVE MODE");
    ASSERT_EQ(PQresultStatus(locked), PGRES_COMMAND_OK) << PQresultErrorMessage(locked);
    PQclear(locked);
    std::vector<std::pair<int, db::ServerWait>> asked;
    std::chrono::steady_clock::time_point first_asked{};
    db::set_server_silence_question([&](const std::string&, int seconds, db::ServerWait why) {
      if (asked.empty()) first_asked = std::chrono::steady_clock::now();
      asked.emplace_back(seconds, why);
      if (keep) PQclear(PQexec(other, "COMMIT"));  // let go while the station waits
      return answer;
    });
    const auto t0 = std::chrono::steady_clock::now();
    int rc = db::Database::open(path, db::OpenOptions{});
    if (rc == 0) {
      TVENDOR.clear();
      TV.VendorID = 1;
      rc = TVENDOR.get(TVENDOR.KeyVendorID);
    }
    ASSERT_FALSE(asked.empty()) << "no question; rc " << rc << ": " << db::error();
    EXPECT_EQ(asked[0].second, db::ServerWait::Locked);
    EXPECT_LE(first_asked - t0, std::chrono::seconds(db::kServerSilenceAskSeconds));
    if (keep) {
      EXPECT_EQ(rc, 0) << db::error();
      EXPECT_EQ(asked.size(), 1u);
      EXPECT_EQ(TV.VendorName.clipped(), "Alpha");
    } else {
      EXPECT_EQ(rc, db::FileLocked);
      EXPECT_EQ(db::driver_error(), "This station stopped waiting for data that another connection to the database "
                                    "server " + std::string(PQhost(other)) + " holds locked.");
      PQclear(PQexec(other, "COMMIT"));
    }
    PQfinish(other);
    db::set_server_silence_question({});
  }
  ASSERT_EQ(db::Database::open(path, db::OpenOptions{}), 0) << db::error();
}

// One process of the server stopped (the station's own, in the middle of its statement):
// the server answers a second connection and names the statement running, but it never
// ends. The station asks within 15 seconds all the same, and giving up frees it.
TEST(ServerWaits, AStatementWhoseServerProcessStoppedIsAskedAboutWithinFifteenSeconds) {
  OwnServer server;
  ASSERT_TRUE(server.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
  const std::string path = "postgresql:///klv_stopped?host=" + server.dir() + "&user=postgres";
  ASSERT_EQ(db::Database::open(path, db::OpenOptions{}), 0) << db::error();
  add_vendor("Alpha");
  db::Statement& st = db::connection().prepare("SELECT pg_backend_pid()");
  ASSERT_TRUE(st.step());
  const pid_t backend = static_cast<pid_t>(st.column_int(0));
  st.reset();
  std::vector<db::ServerWait> asked;
  std::chrono::steady_clock::time_point first_asked{};
  db::set_server_silence_question([&](const std::string&, int, db::ServerWait why) {
    if (asked.empty()) first_asked = std::chrono::steady_clock::now();
    asked.push_back(why);
    return db::ServerSilence::GiveUp;
  });
  // Stopped once the statement has reached it (a read of a long sleep, so that it is
  // running when it stops).
  std::thread stopper([backend] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(backend, SIGSTOP);
  });
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_THROW(db::connection().exec("SELECT pg_sleep(1)"), db::DbError);
  stopper.join();
  ::kill(backend, SIGCONT);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], db::ServerWait::Working);
  EXPECT_LE(first_asked - t0, std::chrono::seconds(db::kServerSilenceAskSeconds));
  EXPECT_NE(db::connection_lost().find("this station stopped waiting for it"), std::string::npos)
      << db::connection_lost();
  db::set_server_silence_question({});
  // The station works again.
  TVENDOR.clear();
  TV.VendorID = 1;
  EXPECT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0) << db::error();
  db::Database::close();
}


// A stopped server (every process of it) and a station with nobody to ask (no question
// installed: a program opening its company before its library starts): the opening says
// within 15 seconds that the server did not answer, and a statement under way says on
// standard error that the station keeps waiting, within 15 seconds too.
TEST(ServerWaits, AStoppedServerIsSpokenOfWithinFifteenSecondsWithNobodyToAsk) {
  OwnServer server;
  ASSERT_TRUE(server.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
  const std::string path = "postgresql:///klv_nobody?host=" + server.dir() + "&user=postgres";
  db::OpenOptions quick;
  quick.statement_timeout_ms = 20000;  // answers awaited 23 seconds
  ASSERT_EQ(db::Database::open(path, quick), 0) << db::error();
  add_vendor("Alpha");
  db::set_server_silence_question({});

  // A read under way when the server stops.
  server.signal_all(SIGSTOP);
  testing::internal::CaptureStderr();
  const auto t0 = std::chrono::steady_clock::now();
  TVENDOR.clear();
  TV.VendorID = 1;
  EXPECT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), db::DriverError);
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string words = "The database server " + server.dir() + " has not answered for ";
  const auto at = said.find(words);
  ASSERT_NE(at, std::string::npos) << said;
  EXPECT_LE(std::stoi(said.substr(at + words.size())), db::kServerSilenceAskSeconds) << said;
  EXPECT_NE(said.find("; still waiting for it.\n"), std::string::npos) << said;
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));  // waited, as told
  db::Database::close();

  // The opening while it is stopped.
  const auto t1 = std::chrono::steady_clock::now();
  db::OpenOptions existing;
  existing.create = false;
  EXPECT_EQ(db::Database::open(path, existing), db::DriverError);
  EXPECT_LE(std::chrono::steady_clock::now() - t1, std::chrono::seconds(db::kServerSilenceAskSeconds));
  EXPECT_EQ(db::driver_error(), "The database server " + server.dir() + " did not answer within 10 seconds.");
  server.signal_all(SIGCONT);
}

}  // namespace
}  // namespace dbtest


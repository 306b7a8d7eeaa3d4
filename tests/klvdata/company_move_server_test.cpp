// A company moved from its file to the database server and back: every file equal after
// each move, numbering continuing, company.ini switched only after success, and a move
// that fails leaving no target and the company where it was. Run against the test server
// (KLV_TEST_PG, see scripts/pg-server) only.
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "klvdata/company.hpp"
#include "klvdata/company_move.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/db/database.hpp"
#include "platform/db/move.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/rt/date.hpp"

namespace {

namespace fs = std::filesystem;
using namespace klvdata;

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CompanyMoveTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* s = std::getenv("KLV_TEST_PG");
    ASSERT_TRUE(s && *s) << "no test server: run through scripts/pg-server or ctest";
    socket = s;
    char tmpl[] = "/tmp/klvmvXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    server.host = socket;
    server.user = "postgres";
    server.database = "klvmv_" + std::to_string(::getpid());
    uri = server_database_path(server);
    ServerDatabase moving = server;
    moving.database += "_moving";
    moving_uri = server_database_path(moving);
  }
  void TearDown() override {
    close_company();
    for (const std::string& u : {uri, moving_uri}) klv::db::drop_server_database(u);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // A small demo company on its file (or on the server).
  fs::path make_demo(const std::optional<ServerDatabase>& on = std::nullopt, const std::string& name = "co") {
    demo::DemoOptions o;
    o.server = on;
    o.vendors = 12;
    o.invoices = 60;
    o.as_of = klv::rt::date(3, 15, 2026);
    o.admin_password = o.clerk_password = "password1";
    o.password_iterations = 100;
    demo::create_demo_company(dir / name, o);
    return dir / name;
  }
  std::string socket, uri, moving_uri;
  fs::path dir;
  ServerDatabase server;
};

// Equal file by file: the same rows (positions and versions included) in every table.
void expect_same(const std::vector<klv::db::TableCopy>& a, const std::vector<klv::db::TableCopy>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].table, b[i].table);
    EXPECT_EQ(a[i].rows, b[i].rows) << a[i].table;
    EXPECT_EQ(a[i].digest, b[i].digest) << a[i].table;
  }
}

TEST_F(CompanyMoveTest, ACompanyMovedToTheServerAndBackComparesEqualFileByFile) {
  const fs::path co = make_demo();
  // Texts COPY must escape, and a character outside ASCII.
  APVENDOR.clear();
  ASSERT_EQ(APVENDOR.set(APVENDOR.KeyVendorID), 0);
  ASSERT_EQ(APVENDOR.next(), 0);
  APV.VendorName = "Tab\there, back\\slash, line\nbreak \xE9";
  ASSERT_EQ(APVENDOR.put(), 0);
  // A batch added and removed again: its position is never given again, after the move too.
  APBATCH.clear();
  APB.Description = "Removed";
  ASSERT_EQ(APBATCH.add(), 0) << APBATCH.error();
  const std::int64_t removed_pos = APBATCH.position().record();
  ASSERT_EQ(APBATCH.remove(), 0);
  close_company();
  const std::string file = (co / CompanyDatabaseName).string();
  const auto on_file = klv::db::digest_company_database(file);
  std::int64_t all_rows = 0;
  for (const auto& t : on_file) all_rows += t.rows;
  ASSERT_GT(all_rows, 1000);

  int told = 0;
  const auto moved = move_company(co, server, [&](const klv::db::TableCopy&) { ++told; });
  expect_same(moved, on_file);
  EXPECT_EQ(told, static_cast<int>(moved.size()));
  ASSERT_TRUE(company_is_open());
  EXPECT_EQ(klv::db::Database::path(), uri);
  EXPECT_NE(read_file(co / CompanyIniName).find("Name=" + server.database), std::string::npos);
  close_company();
  expect_same(klv::db::digest_company_database(uri), on_file);
  // The file it came from is left as it was.
  expect_same(klv::db::digest_company_database(file), on_file);

  // Numbers continue after the highest moved: an automatic batch number, a new position.
  open_company(co);
  APBATCH.clear();
  ASSERT_EQ(APBATCH.set(APBATCH.KeyBatchID), 0);
  std::int64_t highest = 0;
  while (APBATCH.next() == 0) highest = std::max<std::int64_t>(highest, APB.BatchID);
  APBATCH.clear();
  APB.Description = "After the move";
  ASSERT_EQ(APBATCH.add(), 0) << APBATCH.error();
  EXPECT_EQ(APB.BatchID, highest + 1);
  EXPECT_GT(APBATCH.position().record(), removed_pos);
  close_company();
  const auto on_server = klv::db::digest_company_database(uri);

  // And back: the old file is kept under another name, the new one equal to the server's.
  expect_same(move_company(co, std::nullopt), on_server);
  EXPECT_EQ(klv::db::Database::path(), (co / CompanyDatabaseName).string());
  EXPECT_EQ(read_file(co / CompanyIniName).find("[Database]"), std::string::npos);
  close_company();
  expect_same(klv::db::digest_company_database(file), on_server);
  int kept = 0;
  for (const auto& e : fs::directory_iterator(co)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("company-before-move-", 0) == 0 && e.path().extension() == ".db") {
      ++kept;
      expect_same(klv::db::digest_company_database(e.path().string()), on_file);
    }
    EXPECT_EQ(n.find("moving"), std::string::npos) << n;
  }
  EXPECT_EQ(kept, 1);
}

TEST_F(CompanyMoveTest, AFailedMoveLeavesNoTargetAndTheCompanyWhereItWas) {
  const fs::path co = make_demo();
  close_company();
  const std::string file = (co / CompanyDatabaseName).string();
  const std::string ini = read_file(co / CompanyIniName);

  // A name holding a NUL character, which SQLite keeps and the server cannot store: the
  // move fails in the middle of its files.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE APVENDOR SET VendorName = CAST(?1 AS TEXT) WHERE _pos = 1", -1, &st, nullptr),
              SQLITE_OK);
    const char name[] = "Nul\0Builders";
    sqlite3_bind_blob(st, 1, name, sizeof name - 1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  const auto before = klv::db::digest_company_database(file);
  int told = 0;
  EXPECT_THROW(move_company(co, server, [&](const klv::db::TableCopy&) { ++told; }), CompanyError);
  EXPECT_GT(told, 0);  // midway: some files were written before APVENDOR failed
  EXPECT_EQ(klv::db::server_database_exists(uri), 0);
  EXPECT_EQ(klv::db::server_database_exists(moving_uri), 0);
  EXPECT_EQ(read_file(co / CompanyIniName), ini);
  expect_same(klv::db::digest_company_database(file), before);
  open_company(co);
  EXPECT_EQ(klv::db::Database::path(), file);
  close_company();

  // Made good, it moves; then a move back stopped midway leaves no file and the company on
  // the server.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE APVENDOR SET VendorName = 'Nul Builders' WHERE _pos = 1", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  move_company(co, server);
  close_company();
  fs::remove(co / CompanyDatabaseName);
  const std::string on_server_ini = read_file(co / CompanyIniName);
  told = 0;
  EXPECT_THROW(move_company(co, std::nullopt,
                            [&](const klv::db::TableCopy&) {
                              if (++told == 20) throw std::runtime_error("stopped");
                            }),
               CompanyError);
  for (const auto& e : fs::directory_iterator(co)) EXPECT_NE(e.path().extension(), ".db") << e.path();
  EXPECT_EQ(read_file(co / CompanyIniName), on_server_ini);
  open_company(co);
  EXPECT_EQ(klv::db::Database::path(), uri);
}

// A move back to the file killed midway leaves its work file in the folder; the next open
// of the company removes it (its process is gone), and the next move back goes through.
TEST_F(CompanyMoveTest, WhatAKilledMoveBackLeftIsRemovedByTheNextOpen) {
  const fs::path co = make_demo(server);
  close_company();
  auto work_files = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(co))
      if (e.path().filename().string().rfind(".company-moving-", 0) == 0) ++n;
    return n;
  };
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int told = 0;
    try {
      move_company(co, std::nullopt, [&](const klv::db::TableCopy&) {
        if (++told == 20) ::kill(::getpid(), SIGKILL);
      });
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_GT(work_files(), 0);
  // A work file of a move of this station that still runs (this process) stays.
  const fs::path running = co / move_work_name(".company-moving-", ".db");
  std::ofstream(running) << "a move under way";
  open_company(co);
  EXPECT_EQ(klv::db::Database::path(), uri);
  close_company();
  EXPECT_EQ(work_files(), 1);
  EXPECT_TRUE(fs::exists(running));
  fs::remove(running);
  move_company(co, std::nullopt);
  EXPECT_EQ(klv::db::Database::path(), (co / CompanyDatabaseName).string());
  EXPECT_EQ(work_files(), 0);
}

// A move whose leftover database on the server cannot be dropped says what the server
// answered, not that it cannot be reached.
TEST_F(CompanyMoveTest, ARefusedDropOfAnEarlierMovesDatabaseGivesTheServersReason) {
  const fs::path co = make_demo();
  close_company();
  // The leftover belongs to another user than the one the move runs as.
  PGconn* admin = PQconnectdb(("postgresql:///postgres?host=" + socket + "&user=postgres").c_str());
  ASSERT_EQ(PQstatus(admin), CONNECTION_OK);
  const std::string role = "klvmv_other_" + std::to_string(::getpid());
  const std::string name = server.database + "_moving";
  for (const std::string& sql : {"CREATE ROLE " + role + " LOGIN CREATEDB", "CREATE DATABASE " + name}) {
    PGresult* r = PQexec(admin, sql.c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
  }
  ServerDatabase as_other = server;
  as_other.user = role;
  try {
    move_company(co, as_other);
    ADD_FAILURE() << "the move went through";
  } catch (const CompanyError& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.find("cannot be reached"), std::string::npos) << what;
    EXPECT_NE(what.find("must be owner of database " + name), std::string::npos) << what;
  }
  for (const std::string& sql : {"DROP DATABASE IF EXISTS " + name, "DROP ROLE IF EXISTS " + role}) PQclear(PQexec(admin, sql.c_str()));
  PQfinish(admin);
}

TEST_F(CompanyMoveTest, AMoveIsRefusedWhereItHasNothingToDoOrWouldOverwrite) {
  const fs::path co = make_demo();
  close_company();
  // Onto itself.
  EXPECT_THROW(move_company(co, std::nullopt), CompanyError);
  // Into a database the server has already.
  PGconn* c = PQconnectdb(("postgresql:///postgres?host=" + socket + "&user=postgres").c_str());
  PQclear(PQexec(c, ("CREATE DATABASE \"" + server.database + "\"").c_str()));  // a name made above
  PQfinish(c);
  EXPECT_THROW(move_company(co, server), CompanyError);
  EXPECT_EQ(read_file(co / CompanyIniName).find("[Database]"), std::string::npos);
  // Not a company.
  fs::create_directories(dir / "empty");
  EXPECT_THROW(move_company(dir / "empty", server), CompanyError);
}

// The demo written to the server in bulk (COPY) holds the very rows of the demo written to
// its file row by row: every value, position and version (the users' and the system
// password's salts aside, drawn anew each time).
// (Made on the server, the demo sends the server nothing of the embedded engine's: its log
// names no query of the engine's catalogue.)
TEST_F(CompanyMoveTest, TheDemoOnTheServerHoldsTheRowsOfTheDemoOnItsFile) {
  const fs::path log = fs::path(socket) / "server.log";
  std::error_code ec;
  const auto logged_before = fs::file_size(log, ec);
  make_demo(server, "on-server");
  close_company();
  if (!ec) {
    std::ifstream in(log);
    in.seekg(static_cast<std::streamoff>(logged_before));
    const std::string since((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(since.find("sqlite_master"), std::string::npos) << since.substr(0, 2000);
  }
  make_demo(std::nullopt, "on-file");
  close_company();
  const auto a = klv::db::digest_company_database(uri);
  const auto b = klv::db::digest_company_database((dir / "on-file" / CompanyDatabaseName).string());
  ASSERT_EQ(a.size(), b.size());
  std::int64_t rows = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].rows, b[i].rows) << a[i].table;
    rows += a[i].rows;
    if (a[i].table != "USERFILE" && a[i].table != "CONTROL") {
      EXPECT_EQ(a[i].digest, b[i].digest) << a[i].table;
    }
  }
  EXPECT_GT(rows, 1000);
}

}  // namespace

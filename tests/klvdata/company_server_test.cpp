// A company whose data is on the database server: made there, opened through company.ini,
// and company.ini refused when it would hold or expose the password. Run against the test
// server (KLV_TEST_PG, see scripts/pg-server) only.
#include <libpq-fe.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "klvdata/company.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/server_admin.hpp"
#include "support/company_fixture.hpp"
#include "support/server_cut.hpp"

namespace {

namespace fs = std::filesystem;
using namespace klvdata;

class CompanyServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* s = std::getenv("KLV_TEST_PG");
    ASSERT_TRUE(s && *s) << "no test server: run through scripts/pg-server or ctest";
    socket = s;
    char tmpl[] = "/tmp/klvcoXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    server.host = socket;
    server.user = "postgres";
    server.database = "klvco_" + std::to_string(::getpid());
  }
  void TearDown() override {
    close_company();
    PGconn* c = PQconnectdb(("postgresql:///postgres?host=" + socket + "&user=postgres").c_str());
    // The name is made above: letters, digits and '_' only.
    PQclear(PQexec(c, ("DROP DATABASE IF EXISTS \"" + server.database + "\" WITH (FORCE)").c_str()));
    PQfinish(c);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string socket;
  fs::path dir;
  ServerDatabase server;
};

TEST_F(CompanyServerTest, ACompanyIsMadeOnTheServerAndOpenedThroughItsIni) {
  NewCompany nc;
  nc.name = "Server Builders";
  nc.server = server;
  create_company(dir / "acme", nc);
  ASSERT_TRUE(company_is_open());
  EXPECT_FALSE(fs::exists(dir / "acme" / CompanyDatabaseName));
  EXPECT_TRUE(is_company_folder(dir / "acme"));
  EXPECT_EQ(company_database_description().rfind("PostgreSQL database " + server.database + " on " + socket, 0), 0u)
      << company_database_description();
  close_company();

  open_company(dir / "acme");
  EXPECT_EQ(COMPANYNAME.clipped(), "Server Builders");
  EXPECT_TRUE(klv::db::is_server_path(klv::db::Database::path()));
  close_company();

  // The database holds a company now: another new company is not made in it.
  nc.name = "Second";
  EXPECT_THROW(create_company(dir / "other", nc), CompanyError);
  EXPECT_FALSE(fs::exists(dir / "other"));
  open_company(dir / "acme");
  EXPECT_EQ(COMPANYNAME.clipped(), "Server Builders");
}

TEST_F(CompanyServerTest, AnIniThatWouldHoldOrShowThePasswordIsRefused) {
  const fs::path open_file = dir / "pass-open", private_file = dir / "pass-private";
  std::ofstream(open_file) << "*:*:*:*:secret\n";
  std::ofstream(private_file) << "*:*:*:*:secret\n";
  ::chmod(open_file.c_str(), 0644);
  ::chmod(private_file.c_str(), 0600);
  struct Case {
    const char* lines;
    bool refused;
  };
  const std::string base = "[Database]\nServer=" + socket + "\nName=" + server.database + "\n";
  const Case cases[] = {
      {"Password=secret\n", true},
      {"Port=54x\n", true},
      {"TLS=maybe\n", true},
      {"User=postgres\nTLS=disable\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    fs::create_directories(dir / "c");
    std::ofstream(dir / "c" / CompanyIniName) << base << c.lines;
    if (c.refused) EXPECT_THROW(read_server_database(dir / "c"), CompanyError);
    else EXPECT_NO_THROW(read_server_database(dir / "c"));
  }
  std::ofstream(dir / "c" / CompanyIniName) << base << "PasswordFile=" << open_file.string() << "\n";
  EXPECT_THROW(read_server_database(dir / "c"), CompanyError);
  std::ofstream(dir / "c" / CompanyIniName) << base << "PasswordFile=" << private_file.string() << "\n";
  auto s = read_server_database(dir / "c");
  ASSERT_TRUE(s);
  // The path names the file, never the password.
  const std::string path = server_database_path(*s);
  EXPECT_EQ(path.find("secret"), std::string::npos);
  EXPECT_NE(path.find("passfile="), std::string::npos);
  // A folder without the section keeps its company.db.
  fs::create_directories(dir / "file");
  std::ofstream(dir / "file" / CompanyIniName) << "[Company]\nID=001\n";
  EXPECT_FALSE(read_server_database(dir / "file"));
  EXPECT_EQ(company_database_path(dir / "file"), (dir / "file" / CompanyDatabaseName).string());
}

// A creation that fails midway (its filling throws after the database was made and
// written) takes back what it did on the server: a database it made is dropped, one an
// administrator made (empty) is empty again; either way the creation can be tried again.
TEST_F(CompanyServerTest, AFailedCreationLeavesTheServerAsItWas) {
  NewCompany nc;
  nc.name = "Half Made";
  nc.server = server;
  const std::string path = server_database_path(server);
  auto tables = [&] {
    PGconn* c = PQconnectdb(("postgresql:///" + server.database + "?host=" + socket + "&user=postgres").c_str());
    PGresult* r = PQexec(c, "SELECT count(*) FROM pg_class WHERE relkind = 'r' AND relnamespace = 'public'::regnamespace");
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    PQfinish(c);
    return n;
  };
  for (const bool made_by_administrator : {false, true}) {
    SCOPED_TRACE(made_by_administrator ? "an empty database was there" : "no database was there");
    if (made_by_administrator) {
      PGconn* c = PQconnectdb(("postgresql:///postgres?host=" + socket + "&user=postgres").c_str());
      // The name is made above: letters, digits and '_' only.
      PQclear(PQexec(c, ("CREATE DATABASE \"" + server.database + "\"").c_str()));
      PQfinish(c);
      ASSERT_EQ(klv::db::server_database_exists(path), 1);
    }
    EXPECT_THROW(create_company(dir / "acme", nc, [] {
                   ASSERT_GT(SYSTEMS.records(), 0);
                   throw std::runtime_error("the filling failed");
                 }),
                 std::runtime_error);
    EXPECT_FALSE(company_is_open());
    EXPECT_FALSE(fs::exists(dir / "acme"));
    if (made_by_administrator) {
      EXPECT_EQ(klv::db::server_database_exists(path), 1);
      EXPECT_EQ(tables(), 0);
    } else {
      EXPECT_EQ(klv::db::server_database_exists(path), 0);
    }
    create_company(dir / "acme", nc);
    ASSERT_TRUE(company_is_open());
    EXPECT_EQ(COMPANYNAME.clipped(), "Half Made");
    close_company();
    fs::remove_all(dir / "acme");
    ASSERT_EQ(klv::db::drop_server_database(path), 0) << klv::db::error();
    EXPECT_EQ(klv::db::server_database_exists(path), 0);
  }
}

// A creation killed after it reached the server (here its process ends in the middle of
// filling the company) leaves a half-made company in the database: another company is not
// made there, and the refusal says what to drop; the same company made again takes the
// half-made one back and is made whole.
TEST_F(CompanyServerTest, ACreationThatDiedOnTheServerIsTakenBackByItsNextTry) {
  NewCompany nc;
  nc.name = "Half Made";
  nc.server = server;
  const pid_t pid = ::fork();
  if (pid == 0) {
    try {
      create_company(dir / "acme", nc, [] { ::_exit(9); });
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
  EXPECT_FALSE(is_company_folder(dir / "acme"));

  nc.name = "Other";
  try {
    create_company(dir / "other", nc);
    ADD_FAILURE() << "made in a database that holds a company";
  } catch (const CompanyError& e) {
    EXPECT_EQ(std::string(e.what()), "The database " + server.database +
                                         " on the server already holds a company. To make the new company there, "
                                         "have that database dropped first (dropdb " + server.database +
                                         " on the server, by its owner or the server's administrator), or choose "
                                         "another database name.");
  }

  nc.name = "Whole";
  create_company(dir / "acme", nc);
  ASSERT_TRUE(company_is_open());
  EXPECT_EQ(COMPANYNAME.clipped(), "Whole");
  EXPECT_EQ(SYSTEMS.records(), 1);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".acme.partial-"), std::string::npos) << e.path();
}

// The server's sessions ended as a clerk signs in, while the users are read: the read is
// made again on a new connection and the sign-in goes on as if nothing had happened (before:
// it failed, telling the lost connection; earlier still, that the company's data was
// damaged).
TEST_F(CompanyServerTest, ASignInWhoseConnectionWasLostWhileReadingTheUsersReadsThemOnANewConnection) {
  NewCompany nc;
  nc.name = "Server Builders";
  nc.server = server;
  create_company(dir / "acme", nc);
  ASSERT_TRUE(company_is_open());
  USERFILE.clear();
  USR.UserID = "ADM";
  ASSERT_EQ(USERFILE.add(), 0) << USERFILE.error();
  ASSERT_EQ(set_password("ADM", "cut-password-1"), 0);
  klv_test::ServerCut cut(company_database_path(dir / "acme"), klv_test::CutBy::Termination);
  cut.arm({"the users", "USERFILE", "", "", klv_test::CutAt::Read});
  const SignInResult wrong = sign_in("ADM", "any password");
  EXPECT_TRUE(cut.cut());
  cut.disarm();
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.message, "The user name or password is not correct.");
  cut.arm({"the users", "USERFILE", "", "", klv_test::CutAt::Read});
  const SignInResult r = sign_in("ADM", "cut-password-1");
  EXPECT_TRUE(cut.cut());
  cut.disarm();
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(signed_in());
}

}  // namespace

// The README's office set-up run as written: the command-line host makes the demo company
// with its data on the database server (the test server's socket folder as the host, its
// superuser as the server's user), then a station opens the folder and is told where its
// data is. On a company file (host_tests) there is no server to set up: skipped.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "klvdata/company.hpp"
#include "platform/db/server_admin.hpp"
#include "support/company_fixture.hpp"
#include "host_run.hpp"

namespace {

namespace fs = std::filesystem;

TEST(OfficeSetUp, TheReadmesCommandsMakeTheCompanyOnTheServerAndAStationOpensIt) {
  const std::string server = klv_test::test_server();
  if (server.empty()) GTEST_SKIP() << "the office set-up needs the test database server (host_tests.server)";
  const fs::path root = klv_test::make_temp_folder("klvoffice");
  const fs::path folder = root / "acme";
  const std::string database = "klv_office_" + std::to_string(::getpid());
  ::unsetenv("KLVAP_DEMO_PASSWORD");  // as typed: no password chosen, none asked (no terminal)

  const klv_test::HostRun made = klv_test::run_host({"--create-demo", "--company", folder.string(), "--server", server,
                                                     "--database", database, "--db-user", "postgres"});
  std::string uri;
  try {
    uri = klvdata::company_database_path(folder);
  } catch (const std::exception&) {
  }
  EXPECT_EQ(made.code, 0) << made.output;
  EXPECT_NE(made.output.find("Created: "), std::string::npos) << made.output;
  EXPECT_NE(made.output.find("Users: ADM (administrator) password "), std::string::npos) << made.output;

  const klv_test::HostRun opened = klv_test::run_host({"--company", folder.string()});
  EXPECT_EQ(opened.code, 0) << opened.output;
  EXPECT_NE(opened.output.find("Data:    PostgreSQL database " + database), std::string::npos) << opened.output;
  EXPECT_NE(opened.output.find("Company: Harbor Ridge Builders"), std::string::npos) << opened.output;
  EXPECT_EQ(opened.output.find("Warning"), std::string::npos) << opened.output;

  if (!uri.empty()) {
    EXPECT_EQ(klv::db::drop_server_database(uri), 0);
  }
  fs::remove_all(root);
}

}  // namespace

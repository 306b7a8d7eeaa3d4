#pragma once
// A fresh company for every test, made by copying a template company instead of creating
// one: creating a company builds every table of the data dictionary, copying a folder of a
// few files is much cheaper.
//
// The template is made once with klvdata::create_company and kept:
//   - in $KLV_TEST_TEMPLATES (ctest sets it to a folder of the build tree) when that is set,
//     shared by every process of the same test executable: ctest runs each test in a process
//     of its own. The template's name carries the executable's size and modification time,
//     so a rebuilt executable (perhaps with a changed schema) makes a new one;
//   - otherwise in a temporary folder of the process, removed when the process ends.
// Before it is copied the template's write-ahead log is checkpointed into the database, so
// the copy is the database file alone.
//
// Against the test server (KLV_TEST_PG names its socket folder, see scripts/pg-server) the
// companies keep their data there: the template is a company made on the server once per
// process, and each copy is a database made from the template's by the server, its folder
// a copy of the template's folder naming it. A copy's database is dropped once its folder
// is gone (looked at when the next copy is made and when the process ends).
//
// klv_test::CompanyTest is the base fixture: a temporary folder `root` holding the open
// company `root / "co"`, closed and removed after the test. The bodies are in
// company_fixture.cpp (the library klv_test_support), compiled once rather than in every
// test file that includes this header.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/rt/ini.hpp"

namespace klv_test {

namespace fs = std::filesystem;

// A new empty folder in `parent` (the system's temporary folder unless given); `prefix`
// names the test family.
fs::path make_temp_folder(const std::string& prefix, const fs::path& parent = fs::temp_directory_path());

// The test server's socket folder when the companies are made there, else empty.
std::string test_server();

// Ends every session of the server company in `company` (this program's among them), as a
// restart of the server does, and waits until they are gone: the next statement finds its
// connection lost. Answers the server's error, empty when it was done.
std::string lose_server_connections(const fs::path& company);

namespace detail {

// Moves what the write-ahead log holds into the database file and leaves no log behind.
void checkpoint(const fs::path& db_file);

// The template folder under `key`, made on first use by `build` (which makes a closed
// company in the folder it is given, a folder that does not exist yet).
fs::path template_folder(const std::string& key, const std::function<void(const fs::path&)>& build);

// Copies a template's folder into `folder` (which must not exist yet): its files, without
// a write-ahead log or its index.
void copy_company_folder(const fs::path& from, const fs::path& folder);

}  // namespace detail

// Puts a new company into `folder` (which must not exist yet) and opens it: the same
// company that klvdata::create_company(folder, company) would make, copied from a template.
void copy_template_company(const fs::path& folder,
                           const klvdata::NewCompany& company = klvdata::NewCompany{"Test Builders"});

// Overwrites the root page of `table` in the closed company database `db_file` with junk,
// as a damaged disk leaves it (the write-ahead log is moved into the file first). Answers
// the page's number.
std::int64_t damage_root_page(const fs::path& db_file, const std::string& table);

// The base fixture of tests that work in a company of their own.
class CompanyTest : public ::testing::Test {
 protected:
  // `prefix` names the temporary folder (for finding the leftovers of a crashed test).
  explicit CompanyTest(std::string prefix = "klvtest") : prefix_(std::move(prefix)) {}

  void SetUp() override;
  void TearDown() override;

  fs::path root;

 private:
  std::string prefix_;
};

}  // namespace klv_test

// The company fixture's bodies (support/company_fixture.hpp): the template companies, made
// once per executable and copied for each test, on the embedded engine or on the test
// server, and the base fixture CompanyTest. Compiled once into klv_test_support rather than
// inline in every test file that includes the header.
#include "support/company_fixture.hpp"
#include "support/damaged_pages.hpp"

#include <libpq-fe.h>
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
#include <tuple>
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
fs::path make_temp_folder(const std::string& prefix, const fs::path& parent) {
  std::string tmpl = (parent / (prefix + "XXXXXX")).string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder " + tmpl);
  return tmpl;
}

// The test server's socket folder when the companies are made there, else empty.
std::string test_server() {
  const char* s = ::getenv("KLV_TEST_PG");
  return s != nullptr ? s : "";
}

std::string lose_server_connections(const fs::path& company) {
  PGconn* other = PQconnectdb(klvdata::company_database_path(company).c_str());
  std::string error;
  if (PQstatus(other) != CONNECTION_OK) {
    error = PQerrorMessage(other);
  } else {
    PGresult* r = PQexec(other,
                         "SELECT count(pg_terminate_backend(pid, 10000)) FROM pg_stat_activity WHERE datname = "
                         "current_database() AND pid <> pg_backend_pid()");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) error = PQresultErrorMessage(r);
    PQclear(r);
  }
  PQfinish(other);
  return error;
}

namespace detail {

// The server databases this process made: {folder, database path}. Those whose folder is
// gone are dropped, and all of them when the tests end (a gtest environment's tear-down,
// while every object of the program is still there; a forked child leaves by _exit).
struct ServerDatabases {
  std::vector<std::pair<fs::path, std::string>> made;
  pid_t owner = ::getpid();
  void drop_unused(bool all) {
    std::error_code ec;
    for (auto it = made.begin(); it != made.end();) {
      if (all || !fs::exists(it->first, ec)) {
        klv::db::drop_server_database(it->second);
        it = made.erase(it);
      } else {
        ++it;
      }
    }
  }
};

ServerDatabases& server_databases();

struct DropServerDatabases : ::testing::Environment {
  void TearDown() override {
    if (::getpid() != server_databases().owner) return;
    klvdata::close_company();
    server_databases().drop_unused(true);
  }
};

ServerDatabases& server_databases() {
  // Never destroyed: the environment drops the databases before the program ends.
  static ServerDatabases* d = [] {
    ::testing::AddGlobalTestEnvironment(new DropServerDatabases);
    return new ServerDatabases;
  }();
  return *d;
}

// A database name of the test server not used yet by this process.
klvdata::ServerDatabase new_server_database(const char* kind) {
  static int serial = 0;
  klvdata::ServerDatabase s;
  s.host = test_server();
  s.user = "postgres";
  s.database = std::string(kind) + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
  return s;
}

// FNV-1a: a hash that is the same in every process (std::hash need not be).
std::uint64_t stable_hash(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// What tells one build of this executable from another.
std::string executable_stamp() {
  struct stat st {};
  if (::stat("/proc/self/exe", &st) != 0) return "0";
  char buf[80];
  std::snprintf(buf, sizeof buf, "%llx-%llx", static_cast<unsigned long long>(st.st_size),
                static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                    static_cast<unsigned long long>(st.st_mtim.tv_nsec));
  return buf;
}

std::string executable_name() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("test") : exe.filename().string();
}

// Moves what the write-ahead log holds into the database file and leaves no log behind.
void checkpoint(const fs::path& db_file) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot checkpoint the template company: " + message);
  std::error_code ec;
  const fs::path wal = db_file.string() + "-wal";
  if (fs::exists(wal, ec) && fs::file_size(wal, ec) != 0)
    throw std::runtime_error("the template company's write-ahead log was not emptied");
}


// The root page of `table` in the database file and the file's page size (0 and 0 when the
// table is not found).
std::pair<std::int64_t, std::int64_t> root_page(const fs::path& db_file, const std::string& table) {
  sqlite3* db = nullptr;
  std::int64_t page = 0, page_size = 0;
  if (sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size()) FROM sqlite_master "
                               "WHERE type = 'table' AND name = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) {
        page = sqlite3_column_int64(st, 0);
        page_size = sqlite3_column_int64(st, 1);
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return {page, page_size};
}

}  // namespace detail

std::int64_t damage_root_page(const fs::path& db_file, const std::string& table) {
  detail::checkpoint(db_file);
  const auto [page, page_size] = detail::root_page(db_file, table);
  if (page <= 0 || page_size <= 0) throw std::runtime_error("no table " + table + " in " + db_file.string());
  std::FILE* f = std::fopen(db_file.c_str(), "r+b");
  if (!f) throw std::runtime_error("cannot write " + db_file.string());
  std::fseek(f, static_cast<long>((page - 1) * page_size), SEEK_SET);
  const std::string junk(static_cast<std::size_t>(page_size), '\x5a');
  std::fwrite(junk.data(), 1, junk.size(), f);
  std::fclose(f);
  return page;
}

std::int64_t damage_last_page(const fs::path& db_file, const std::string& table) {
  detail::checkpoint(db_file);
  const auto [root, page_size] = detail::root_page(db_file, table);
  if (root <= 1 || page_size <= 0) throw std::runtime_error("no table " + table + " in " + db_file.string());
  std::FILE* f = std::fopen(db_file.c_str(), "r+b");
  if (!f) throw std::runtime_error("cannot write " + db_file.string());
  // The root of a table of more than one page is an interior page (type 5): its header
  // holds the number of its right-most child at bytes 8 to 11, big-endian.
  unsigned char header[12] = {};
  std::fseek(f, static_cast<long>((root - 1) * page_size), SEEK_SET);
  const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
  if (!read || header[0] != 5) {
    std::fclose(f);
    throw std::runtime_error("table " + table + " fits on one page");
  }
  const std::int64_t page = (std::int64_t{header[8]} << 24) | (header[9] << 16) | (header[10] << 8) | header[11];
  std::fseek(f, static_cast<long>((page - 1) * page_size), SEEK_SET);
  const std::string junk(static_cast<std::size_t>(page_size), '\x5a');
  std::fwrite(junk.data(), 1, junk.size(), f);
  std::fclose(f);
  return page;
}

namespace detail {

// Makes the template company in `folder` (which must not exist yet).
void build_template(const fs::path& folder, const klvdata::NewCompany& company) {
  if (!test_server().empty()) {
    klvdata::NewCompany on_server = company;
    on_server.server = new_server_database("klvtpl");
    klvdata::create_company(folder, on_server);
    klvdata::close_company();
    server_databases().made.emplace_back(fs::absolute(folder), klvdata::server_database_path(*on_server.server));
    return;
  }
  klvdata::create_company(folder, company);
  klvdata::close_company();
  checkpoint(folder / klvdata::CompanyDatabaseName);
}

// Removes the process's own template folder when the process ends.
struct OwnFolder {
  fs::path path;
  ~OwnFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// The template folder under `key`, made on first use by `build` (which makes a closed
// company in the folder it is given, a folder that does not exist yet).
fs::path template_folder(const std::string& key, const std::function<void(const fs::path&)>& build) {
  static std::map<std::string, fs::path> made;
  static OwnFolder own;
  if (auto it = made.find(key); it != made.end()) return it->second;

  char hash[20];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stable_hash(key)));
  fs::path result;
  const char* shared = ::getenv("KLV_TEST_TEMPLATES");
  if (shared != nullptr && *shared != '\0' && test_server().empty()) {
    // Shared between processes: made under a temporary name beside its place and renamed
    // into place, so a process sees a whole template or none. Two processes that make it
    // at once both succeed; the second one's rename fails and it uses the first one's.
    const fs::path dir = shared;
    fs::create_directories(dir);
    result = dir / (executable_name() + "-" + executable_stamp() + "-" + hash);
    std::error_code ec;
    if (!fs::is_directory(result, ec)) {
      // The templates of earlier builds of this executable are of no more use.
      const std::string mine = executable_name() + "-";
      const std::string stamp = mine + executable_stamp() + "-";
      for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(mine) && !name.starts_with(stamp)) fs::remove_all(entry.path(), ec);
      }
      const fs::path work = make_temp_folder(".making-", dir);
      build(work / "co");
      if (::rename((work / "co").c_str(), result.c_str()) != 0 && !fs::is_directory(result, ec))
        throw std::runtime_error("cannot move the template company to " + result.string());
      fs::remove_all(work, ec);
    }
  } else {
    if (own.path.empty()) own.path = make_temp_folder("klvtemplate");
    result = own.path / hash;
    build(result);
  }
  made.emplace(key, result);
  return result;
}

// The template folder for `company`, made on first use.
fs::path template_for(const klvdata::NewCompany& company) {
  const std::string key = company.name + '\n' + company.id + '\n' + std::to_string(company.job_id_length) + '\n' +
                          std::to_string(company.cost_code_length) +
                          // A template on one server is none on another (a test's own server,
                          // stopped with it).
                          (test_server().empty() ? std::string() : '\n' + test_server());
  return template_folder(key, [&](const fs::path& folder) { build_template(folder, company); });
}

// Copies a template's folder into `folder` (which must not exist yet): its files, without
// a write-ahead log or its index.
void copy_company_folder(const fs::path& from, const fs::path& folder) {
  fs::create_directories(folder);
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path to = folder / fs::relative(entry.path(), from);
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      fs::create_directories(to);
    } else if (!name.ends_with("-wal") && !name.ends_with("-shm")) {
      fs::copy_file(entry.path(), to);
    }
  }
}

}  // namespace detail

// Puts a new company into `folder` (which must not exist yet) and opens it: the same
// company that klvdata::create_company(folder, company) would make, copied from a template.
void copy_template_company(const fs::path& folder, const klvdata::NewCompany& company) {
  const fs::path from = detail::template_for(company);
  detail::copy_company_folder(from, folder);
  if (auto server = klvdata::read_server_database(from)) {
    auto& made = detail::server_databases();
    made.drop_unused(false);
    const klvdata::ServerDatabase copy = detail::new_server_database("klvt");
    const std::string path = klvdata::server_database_path(copy);
    if (klv::db::copy_server_database(klvdata::server_database_path(*server), path) != 0)
      throw std::runtime_error("cannot copy the template company on the server");
    made.made.emplace_back(fs::absolute(folder), path);
    if (!klv::rt::IniFile((folder / klvdata::CompanyIniName).string()).put("Database", "Name", copy.database))
      throw std::runtime_error("cannot name the company's database in " + folder.string());
  }
  klvdata::open_company(folder);
}

namespace {

// The user's settings, as the program's variables.
auto user_settings() {
  namespace GLO = klvdata::GLO;
  return std::tie(GLO::PrintPreview, GLO::PreviewZoom, GLO::ListBoxGreenBar, GLO::AudibleBeeps, GLO::RecordCounts,
                  GLO::Increment, GLO::ConfirmCancel, GLO::LogUserActivity, GLO::ImageX, GLO::ImageY,
                  GLO::ImageWidth, GLO::ImageHeight, GLO::TempPath, GLO::EasyAutoEntry);
}

// The user's settings as the program starts with them, taken before any test runs: each
// test starts from them, whatever an earlier test in the process (in any order) set.
const auto settings_at_start = std::apply([](const auto&... v) { return std::make_tuple(v...); }, user_settings());

}  // namespace

void CompanyTest::SetUp() {
  user_settings() = settings_at_start;
  root = make_temp_folder(prefix_);
  copy_template_company(root / "co");
  klvdata::USERID = "ADM";
}

void CompanyTest::TearDown() {
  klvdata::close_company();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace klv_test

// The benchmarks' shared set-up (fixture.hpp): the work folder, the loading and reading
// helpers on a raw connection, the administrator, the company opened for a printout, and the
// file printer that can copy a printout's pages.
#include "fixture.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/page_file.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace fs = std::filesystem;

namespace klv::bench {

namespace {

// Copied here by make_work_folder() for finish_run(), which removes nothing while it is still
// empty.
std::string the_work_folder;  // work_folder(), once made
std::string the_folder;       // print_to_files()' folder
// Null until print_to_files() makes it, so file_printer(), print_one() and capture_pages() need
// that call first.
std::shared_ptr<klv::report::FilePrinter> the_printer;
// True while capture_pages() runs its printout; other printouts skip the page copying in
// print_file().
bool capturing = false;

std::string pages_folder() { return the_folder + "/pages"; }

// The run's page files (klvpage-PID-TIME-PAGE[-n].pag under the folder's "tmp"), in page
// order, copied into pages_folder().
void copy_page_files() {
  // The page number is kept as a number so that page 9 sorts before page 10, which an order by
  // name would reverse.
  std::vector<std::pair<long, fs::path>> files;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(the_folder) / "tmp")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".pag") continue;
    // The page number follows the third dash, and stol stops at the first character that is no
    // digit: "klvpage-12-34-5-2.pag" leaves "5-2.pag", so page 5.
    const std::size_t a = name.find('-'), b = name.find('-', a + 1), c = name.find('-', b + 1);
    files.emplace_back(std::stol(name.substr(c + 1)), e.path());
  }
  std::sort(files.begin(), files.end());
  // The copies of an earlier printout go first; otherwise a shorter printout would end with the
  // longer one's last pages.
  fs::remove_all(pages_folder());
  fs::create_directories(pages_folder());
  int n = 0;
  for (const auto& f : files) {
    char to[32];
    // capture_pages() sorts these names as text, and the zero padding makes that the page order:
    // 00000002.pag comes before 00000010.pag.
    std::snprintf(to, sizeof to, "%08d.pag", ++n);
    fs::copy_file(f.second, fs::path(pages_folder()) / to);
  }
}

}  // namespace

const char* kept_folder() { return std::getenv("KLV_BENCH_FOLDER"); }

namespace {

const std::string& make_work_folder(const char* prefix, bool may_keep) {
  // Filled once, by whichever of work_folder() and new_work_folder() is called first; later calls
  // get that same folder, whatever prefix or may_keep they pass.
  static const std::string dir = [prefix, may_keep] {
    if (may_keep && kept_folder()) {
      fs::create_directories(kept_folder());
      return std::string(kept_folder());
    }
    // mkdtemp writes the folder's real name over the six X's, so it needs a writable string.
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    const char* made = ::mkdtemp(tmpl.data());
    if (!made) {
      std::perror("mkdtemp");
      std::abort();
    }
    return std::string(made);
  }();
  the_work_folder = dir;
  return dir;
}

}  // namespace

const std::string& work_folder(const char* prefix) { return make_work_folder(prefix, true); }
const std::string& new_work_folder(const char* prefix) { return make_work_folder(prefix, false); }

void finish_run(bool company_open) {
  if (company_open) klvdata::close_company();
  // A folder from new_work_folder() has another path than KLV_BENCH_FOLDER, so it is removed even
  // when the variable is set.
  if (!(kept_folder() && the_work_folder == kept_folder()) && !the_work_folder.empty()) fs::remove_all(the_work_folder);
}

void add_administrator() {
  using namespace klvdata;
  USERID = "ADM";
  USERFILE.clear();
  USR.UserID = "ADM";
  const bool exists = USERFILE.get(USERFILE.KeyUserID) == 0;
  // Set after the lookup, so that a record read by it cannot replace the flags.
  USR.AccessFlags = "11111111111111111111";
  if ((exists ? USERFILE.put() : USERFILE.add()) != 0) std::abort();
}

// Without SQLITE_OPEN_CREATE a missing database stops the program instead of leaving a new, empty
// one. The caller closes the connection.
sqlite3* open_for_loading(const fs::path& company) {
  sqlite3* d = nullptr;
  if (sqlite3_open_v2((company / klvdata::CompanyDatabaseName).c_str(), &d, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    std::abort();
  sqlite3_busy_timeout(d, 10000);
  return d;
}

sqlite3* open_for_reading(const fs::path& company) {
  sqlite3* d = nullptr;
  if (sqlite3_open_v2((company / klvdata::CompanyDatabaseName).c_str(), &d, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    std::abort();
  return d;
}

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    std::abort();
  }
}

// The caller finalizes the statement. If `sql` holds several statements, the first alone is
// compiled.
sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    std::abort();
  }
  return s;
}

// SQLITE_ROW counts as an error here, so a statement that returns rows stops the program.
void step(sqlite3_stmt* s) {
  if (sqlite3_step(s) != SQLITE_DONE) {
    std::fprintf(stderr, "%s: %s\n", sqlite3_sql(s), sqlite3_errmsg(sqlite3_db_handle(s)));
    std::abort();
  }
  sqlite3_reset(s);
}

// Begins no transaction: unless the caller has one open, each insert commits by itself.
void add_supply_vendors(sqlite3* db, int count) {
  sqlite3_stmt* v = prepare(db,
                            "INSERT INTO APVENDOR (VendorID, VendorName, Phone, Address, City, State, Zip, Active) "
                            "VALUES (?1, ?2, '303-555-0100', '1 Main St', 'Denver', 'CO', '80202', 1)");
  for (int k = 1; k <= count; ++k) {
    // Ids 1, 2 and 13 give 7919, 15838 and 2947 (102947 less 100000). As 7919 shares no factor
    // with 100000, the names stay distinct up to 100000 vendors.
    const std::string name = "Vendor " + std::to_string((k * 7919) % 100000) + " Supply";
    sqlite3_bind_int(v, 1, k);
    sqlite3_bind_text(v, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    step(v);
  }
  sqlite3_finalize(v);
}

void use_first_format() {
  using namespace klvdata;
  APLIMITS.clear();
  APL.LimitID = 1;
  if (APLIMITS.get(APLIMITS.KeyLimitID) != 0) std::abort();
  REPORTFILTER = std::to_string(APL.LimitID);
}

void print_to_files(const std::string& folder, PrintSettings settings) {
  using namespace klvdata;
  the_folder = folder;
  if (settings.tmp_in_folder) {
    fs::create_directories(fs::path(folder) / "tmp");
    // Changes the whole process's environment, so it has to come before the printout makes its
    // page files.
    setenv("TMPDIR", (fs::path(folder) / "tmp").c_str(), 1);
  }
  PDFPATH = folder;
  COMPANYNAME = "Bench Builders";
  if (settings.set_country) COUNTRY = "USA";
  GLO::PrintPreview = 0;
  fs::create_directories(fs::path(folder) / "printed");
  the_printer = std::make_shared<klv::report::FilePrinter>((fs::path(folder) / "printed").string(), "File", false);
  // Each opening gets a small new object that forwards to the one the_printer, so the jobs of all
  // printouts collect in a single list that print_one() can count.
  previewkit::process_printer().open = [](const std::string&) -> std::unique_ptr<klv::report::Printer> {
    struct Shared : klv::report::Printer {
      std::string name() const override { return the_printer->name(); }
      bool makes_copies() const override { return the_printer->makes_copies(); }
      int print_file(const std::string& f, const klv::report::PrintJob& j) override {
        if (capturing) copy_page_files();
        return the_printer->print_file(f, j);
      }
    };
    return std::make_unique<Shared>();
  };
}

klv::report::FilePrinter& file_printer() { return *the_printer; }

void open_for_printing(const fs::path& company, const std::string& folder, klv::rt::Date today) {
  using namespace klvdata;
  open_company(company);
  // The time is in seconds after midnight: 10 * 3600 = 36000.
  klv::rt::fix_clock(today, 36000);
  USERID = "ADM";
  // Reads APLIMITS, so the company must be open by now.
  use_first_format();
  UNIVERSALREPORT = 0;
  print_to_files(folder);
  klvap::InstallReportFrameServices();
}

bool print_one(const std::function<void()>& printout) {
  const auto before = the_printer->jobs().size();
  klv::ui::ScriptDriver script;  // the progress window ticks by itself
  printout();
  // The count is tested first, which guarantees that back() has a job to return: 4 jobs before
  // must be 5 now.
  if (the_printer->jobs().size() != before + 1 || !fs::exists(the_printer->jobs().back().path)) return false;
  fs::remove(the_printer->jobs().back().path);
  return true;
}

std::vector<klv::report::Page> capture_pages(const std::function<void()>& printout) {
  capturing = true;
  print_one(printout);
  capturing = false;
  std::vector<fs::path> files;
  if (fs::exists(pages_folder()))
    for (const auto& e : fs::directory_iterator(pages_folder())) files.push_back(e.path());
  // A directory is listed in no particular order.
  std::sort(files.begin(), files.end());
  std::vector<klv::report::Page> pages;
  for (const auto& f : files) pages.push_back(klv::report::read_page_file(f.string()));
  return pages;
}

const std::vector<klv::report::Page>& kept_pages(const std::function<void()>& printout) {
  static std::vector<klv::report::Page> kept;
  // There is one store for the program: once it holds pages, a different `printout` is not run and
  // gets the first one's pages.
  if (kept.empty()) kept = capture_pages(printout);
  return kept;
}

}  // namespace klv::bench

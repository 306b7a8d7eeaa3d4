#pragma once
// What the company and printout benchmarks share: the benchmark's folder (kept between runs
// with KLV_BENCH_FOLDER), the loading of a company's tables through a raw SQLite connection
// (and its reading by a baseline), the administrator every benchmark signs in as, a company
// opened for a printout, and a printer that keeps each printout as a file (and, when asked,
// a copy of the printout's own pages for the baseline's engine run).
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/report/page.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/date.hpp"

namespace klv::bench {

// KLV_BENCH_FOLDER, the folder that keeps the companies between runs (to profile one side
// without making them again); nullptr when it is not set.
const char* kept_folder();

// The benchmark's folder: KLV_BENCH_FOLDER when set, otherwise a new folder
// <temp>/<prefix>XXXXXX. Made on the first call; later calls return the same folder.
const std::string& work_folder(const char* prefix);
// The same, always a new folder (for a benchmark that makes its company every run).
const std::string& new_work_folder(const char* prefix);

// The end of a run: the company closed when `company_open`, and the work folder removed
// unless it is KLV_BENCH_FOLDER.
void finish_run(bool company_open);

// In the open company: the user ADM with every access flag, and USERID set to it.
void add_administrator();

// The company's database for loading its tables by hand: read-write, a busy time-out of
// 10 s. The company itself is closed meanwhile.
sqlite3* open_for_loading(const std::filesystem::path& company);
// The company's database for a baseline's hand-written reading: read-only, beside the open
// company; stops the program when it cannot be opened.
sqlite3* open_for_reading(const std::filesystem::path& company);
// Runs `sql`; stops the program with the error when it fails.
void exec(sqlite3* db, const char* sql);
// A prepared statement; stops the program with the error when it cannot be prepared.
sqlite3_stmt* prepare(sqlite3* db, const char* sql);
// Runs an insert once and resets it for the next values; stops the program on an error.
void step(sqlite3_stmt* s);

// Vendors 1 to `count` on a loading connection, active, in Denver, each named "Vendor N
// Supply" with N scrambled from the id (so that name order is not id order).
void add_supply_vendors(sqlite3* db, int count);

// Reads the report format of limit id 1 and makes it the report's filter.
void use_first_format();

struct PrintSettings {
  bool tmp_in_folder = true;  // TMPDIR (where the page files go) is the folder's "tmp"
  bool set_country = true;    // COUNTRY is "USA"
};

// The library's printer replaced by one that keeps each printout as a PDF file in
// `folder`/printed; PDFPATH is the folder, COMPANYNAME "Bench Builders", no print preview.
void print_to_files(const std::string& folder, PrintSettings settings = {});
klv::report::FilePrinter& file_printer();

// Opens `company` for a printout of the report format of limit id 1: the clock fixed at
// `today` 10:00, USERID ADM, the format the report's filter (use_first_format), the
// standard rather than the universal report layout, each printout kept as a PDF file under
// `folder` (print_to_files with its default settings) and the report frame's services
// installed.
void open_for_printing(const std::filesystem::path& company, const std::string& folder, klv::rt::Date today);

// Runs `printout` (the progress window ticking by itself); true when it sent exactly one
// job to the printer, whose file is then removed.
bool print_one(const std::function<void()>& printout);

// The printout's own pages in page order: `printout` run once (through print_one) with its
// page files copied as they reach the printer, then read into memory. Needs tmp_in_folder.
std::vector<klv::report::Page> capture_pages(const std::function<void()>& printout);
// The same, captured on the first call and kept for the later ones (captured again while
// there are none), for a baseline that writes the printout's pages on every run.
const std::vector<klv::report::Page>& kept_pages(const std::function<void()>& printout);

}  // namespace klv::bench

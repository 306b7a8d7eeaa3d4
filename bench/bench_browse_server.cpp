// The vendor list's first page on 100,000 vendors (each with a paid-this-year history row)
// on both engines: a company file and a company database on the server, the same rows in
// each. One open is what the vendor list does when it opens: the paid-this-year refresh,
// the browse reset (the count and the first window of rows in name order) and the window's
// cells drawn. Prints "ratio browse_first_page_server VALUE": the server's opens per second
// over the file's (below 1: the server is slower), and "ratio browse_reset_server VALUE"
// for the browse's reset and first window alone (without the refresh).
// The reset's baseline is the company file, read in the process itself, where the server
// answers over its socket: of the server's reset (29.5 ms at a load of 11, against 0.45 ms
// on the file) the program's own CPU is 1.2 ms; the rest is the server's count of the
// table (a scan of its 100,000 rows, 8-15 ms, until a vacuum has marked the pages for an
// index-only count) and the round trips of the count, the first window and the last row.
// The list shows the count (its scroll bar is sized by it), so it is not left out:
// browse_reset_server is held to the clerk's goal, the reset within 50 ms, not to 0.5.
//
// KLV_TEST_PG names the folder of the server's socket (scripts/bench starts a throwaway
// server for this benchmark as for bench_pg).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "klvap/vendors/RecalcVendorPayments.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/abc/browse.hpp"
#include "platform/db/bulk.hpp"
#include "platform/db/database.hpp"
#include "platform/db/move.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/window.hpp"
#include "ratio.hpp"

namespace {

namespace db = klv::db;
using namespace klvdata;

const int kVendors = klv::bench::sized(100000);
constexpr int kWindow = 20 + 2 * 10;  // the browse's rows and margins
constexpr int kOpens = 20;

std::string file_path() {
  static std::string path = [] {
    char tmpl[] = "/tmp/klvbrsbenchXXXXXX";
    return std::string(::mkdtemp(tmpl)) + "/company.db";
  }();
  return path;
}

std::string server_path() {
  const char* s = std::getenv("KLV_TEST_PG");
  if (!s || !*s) {
    std::fprintf(stderr, "bench_browse_server: KLV_TEST_PG names no server socket folder (run it through scripts/bench)\n");
    std::exit(1);
  }
  return std::string("postgresql:///klv_bench_browse?host=") + s + "&user=postgres";
}

// Opens the database at `path`, filled with the vendors the first time.
void use(const std::string& path) {
  if (db::Database::is_open() && db::Database::path() == path) return;
  db::Database::close();
  if (db::Database::open(path) != 0) std::abort();
  if (APVENDOR.records() != 0) return;
  const int year = klv::rt::year(klv::rt::today());
  db::BulkAdd bulk;
  if (db::logout(30, APVENDOR, APHIST) != 0) std::abort();
  for (int i = 1; i <= kVendors; ++i) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(i);
    APV.VendorName = "Vendor " + std::to_string((i * 7919) % kVendors);
    APV.City = "Springfield";
    APV.Active = 1;
    APV.PaidThisYear.set_units(i * 100);
    APHIST.clear();
    APH.RecordID = i;
    APH.VendorID = static_cast<klv::rt::ULong>(i);
    APH.Year = static_cast<klv::rt::Short>(year);
    APH.Amount.set_units(i * 100);
    if (bulk.add(APVENDOR) != 0 || bulk.add(APHIST) != 0) std::abort();
  }
  if (bulk.flush() != 0 || db::commit() != 0) std::abort();
  db::Database::analyze();
}

// The list window without its accept loop, as the vendor list sets its browse up.
struct ListWindow : klv::abc::BrowseWindow {
  klv::ui::Window win{"Vendors"};
  klv::abc::BrowseClass brw{*this, "?List", APVENDOR};
  ListWindow() {
    window = &win;
    win.add(klv::ui::ControlKind::List, "?List")
        .list_format("40R(2)|~ID~L(1)@n_6@120L(2)|~Name~@s50@80L(2)|~City~@s30@60R(2)|~Paid~@n-15.2@");
    brw.PageThroughView = true;
    brw.AddSortOrder(APVENDOR.KeyVendorName);
    for (const char* f : {"APV:VendorID", "APV:VendorName", "APV:City", "APV:PaidThisYear"}) brw.AddField(f);
  }
};

void open_list(benchmark::State& state, const std::string& path, bool refresh) {
  use(path);
  ListWindow w;
  for (auto _ : state) {
    if (refresh) klvap::RefreshPaidThisYear();
    w.brw.ResetQueue(false);
    if (w.brw.Records() != kVendors) std::abort();
    auto& l = w.win.control("?List");
    std::size_t n = 0;
    for (long r = 1; r <= kWindow && r <= l.row_count(); ++r) n += l.cell(r, 2).size();
    if (n == 0) std::abort();
    benchmark::DoNotOptimize(n);
  }
}

void OnFile(benchmark::State& state) { open_list(state, file_path(), true); }
void OnServer(benchmark::State& state) { open_list(state, server_path(), true); }
void PageOnFile(benchmark::State& state) { open_list(state, file_path(), false); }
void PageOnServer(benchmark::State& state) { open_list(state, server_path(), false); }

}  // namespace

int main(int argc, char** argv) {
  db::drop_server_database(server_path());  // what an earlier run left
  // Each engine's runs in one go (switching engines reopens the company).
  using Fn = void (*)(benchmark::State&);
  const std::pair<const char*, Fn> runs[] = {{"VendorListOpenFile", OnFile},
                                             {"VendorListPageFile", PageOnFile},
                                             {"VendorListOpenServer", OnServer},
                                             {"VendorListPageServer", PageOnServer}};
  for (const auto& [name, fn] : runs) benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
  klv::bench::compare("browse_first_page_server", "VendorListOpenServer", "VendorListOpenFile");
  klv::bench::compare("browse_reset_server", "VendorListPageServer", "VendorListPageFile");
  int rc = klv::bench::run_with_ratios(argc, argv);
  db::Database::close();
  db::drop_server_database(server_path());
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(file_path()).parent_path(), ec);
  return rc;
}

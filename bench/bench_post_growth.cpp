// A company file's invoice posting at two sizes of batch, to show that its time grows with
// its invoices and no faster:
// - post_growth_20000: the demo company (made with its history, as `klvap --create-demo`
//   makes it: its statistics taken while its tables were small), its batch 2 (14 trade
//   and subcontract invoices with their lines) copied into a batch of 20,006 invoices
//   posted through the posting controller, against four batches of 5,005 posted one after
//   the other (the same 20,020 invoices, the same rows written). The ratio is the four
//   small postings' time over the large one's: 1 when the posting is linear in its
//   invoices, a quarter when it grows with their square. Each batch is copied again
//   before its posting (not timed) with new invoice and line ids, so both sides post into
//   files that grow alike through the run.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_company.hpp"
#include "demo/demo_history.hpp"
#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/globals.hpp"
#include "ratio.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

constexpr int kTemplate = 14;  // the demo's batch 2
const int kCopies = klv::bench::sized(1430, 4);  // copies of it in the large batch (20,020 invoices)
constexpr int kParts = 4;

std::string temp_dir() { return klv_bench::temp_dir("klvpostgrowth"); }

sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName, true);
  return h;
}

// The columns of `table` but its position, joined by commas: `replace` gives the
// expression a column is copied as (empty: itself).
std::string columns(const char* table, const std::function<std::string(const std::string&)>& replace) {
  std::string list;
  const std::string sql = std::string("SELECT name FROM pragma_table_info('") + table + "')";
  klv_bench::Stmt info(raw_db(), sql.c_str());
  while (info.row()) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info.s, 0));
    if (name == "_pos") continue;
    const std::string as = replace ? replace(name) : "";
    list += (list.empty() ? "" : ", ") + (as.empty() ? "\"" + name + "\"" : as);
  }
  return list;
}

// The demo company, its batch 2 kept aside as batch 90 (never posted) to be copied from.
void make_company() {
  static bool done = false;
  if (done) return;
  done = true;
  demo::DemoOptions o;
  o.admin_password = "bench admin";
  o.clerk_password = "bench clerk";
  o.password_iterations = 1;
  klvap::create_demo_company_with_history(fs::path(temp_dir()) / "co", o);
  USERID = "ADM";
  klv_bench::exec(raw_db(), "UPDATE APINVB SET BatchNo = '90' WHERE BatchNo = '2'; DELETE FROM APBATCH WHERE BatchID = 2");
}

std::int64_t g_copy = 0;

// Batch 2 made again with `copies` copies of the template's invoices (not timed).
void enter_batch(int copies) {
  static const std::string heads = columns("APINVB", nullptr);
  static const std::string head_copy = columns("APINVB", [](const std::string& c) -> std::string {
    if (c == "InvoiceID") return "InvoiceID + ?1";
    if (c == "BatchNo") return "'2'";
    if (c == "InvoiceNo") return "substr(InvoiceNo || '-' || ?2, 1, 30)";
    return "";
  });
  static const std::string lines = columns("APDETB", nullptr);
  static const std::string line_copy = columns("APDETB", [](const std::string& c) -> std::string {
    if (c == "InvoiceID") return "InvoiceID + ?1";
    if (c == "DetailID") return "DetailID + ?2";
    return "";
  });
  klv_bench::exec(raw_db(), "BEGIN IMMEDIATE");
  klv_bench::exec(raw_db(), "INSERT INTO APBATCH (BatchID, SortID, UserID, Description) VALUES (2, 2, 'ADM', 'Copies')");
  const std::string head_sql = "INSERT INTO APINVB (" + heads + ") SELECT " + head_copy + " FROM APINVB WHERE BatchNo = '90'";
  const std::string line_sql = "INSERT INTO APDETB (" + lines + ") SELECT " + line_copy +
                               " FROM APDETB WHERE InvoiceID IN (SELECT InvoiceID FROM APINVB WHERE BatchNo = '90')";
  klv_bench::Stmt head(raw_db(), head_sql.c_str());
  klv_bench::Stmt line(raw_db(), line_sql.c_str());
  // Ids above every id of the demo (its invoices' under 1,000, their lines' under 10,000).
  for (int k = 0; k < copies; ++k) {
    ++g_copy;
    const std::int64_t invoices = 1000000 + 1000 * g_copy, details = 10000000 + 10000 * g_copy;
    head.i(1, invoices).i(2, g_copy).run();
    line.i(1, invoices).i(2, details).run();
  }
  klv_bench::exec(raw_db(), "COMMIT");
}

void post(benchmark::State& state, int copies) {
  state.PauseTiming();
  enter_batch(copies);
  TAGQUE.free();
  ToggleTag(TAGQUE, 2);
  POSTTYPE = 9;
  state.ResumeTiming();
  klvmisc::PostUnasked();
  if (POSTTYPE != 99) std::abort();
}

void PostLarge(benchmark::State& state) {
  make_company();
  for (auto _ : state) post(state, kCopies);
}

void PostInParts(benchmark::State& state) {
  make_company();
  for (auto _ : state)
    for (int part = 0; part < kParts; ++part) post(state, kCopies / kParts);
}

void once(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); }

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("post_growth_20000", "PostLarge", PostLarge, "PostInParts", PostInParts, once,
                                  klv::bench::Measure::Wall, 2);
  const int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}

// designer_run_10k: a designed layout run by the designer's run time over 10,000 vendors
// (a group by state with its header and footer, two totals, page header and footer) to
// page files and a PDF, against the same pages built in C++ with the report engine (the
// same bands, the same group breaks and totals computed in code), in alternating order.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/report/designer_runtime.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/render.hpp"
#include "platform/report/report.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "ratio.hpp"

using namespace klv::report;
namespace fs = std::filesystem;
namespace rt = klv::rt;

namespace {

// Both benchmark bodies print the rows of vendors(), and each iteration makes its own temporary
// directory for the PDF. The designed run parses kLayout into a BenchHost, whose overrides feed
// rows into the bound fields while ProcessData drives the run. The coded run builds matching bands
// by hand, then walks the rows itself, keeping the count and sum of the open group. Band heights
// and positions are written twice, in kLayout and in BM_CodedRun, so a change to one has to be
// made in the other or the two sides stop printing the same pages.
const int kVendors = klv::bench::sized(10000);

struct Vendor {
  std::string name, state;
  rt::Long amount;
};

const std::vector<Vendor>& vendors() {
  static const std::vector<Vendor> v = [] {
    std::vector<Vendor> out;
    const char* states[] = {"AZ", "CA", "NV", "OR", "UT", "WA"};
    // i * 6 / kVendors rises from 0 to 5, so the states form sorted, unbroken blocks: with 10,000
    // rows, i = 1666 gives 0 (AZ) and i = 1667 gives 1 (CA). Groups start where the state changes,
    // so unsorted rows would split a state into several groups. The amount is 1000 plus a
    // remainder: i = 2433 gives 90021 % 90000 = 21, so 1021.
    for (int i = 0; i < kVendors; ++i)
      out.push_back({"Vendor " + std::to_string(100000 + i) + " Construction Supply", states[i * 6 / kVendors],
                     1000 + i * 37 % 90000});
    return out;
  }();
  return v;
}

const char* kLayout =
    "KLVLAYOUT 1\ntype \"Bench\"\nname \"Vendors by State\"\n"
    "band pageheader height 400\n  text 0 0 7500 250 \"Vendors by State\" align center font \"Arial\" 12 bold\n"
    "band groupheader on \"STATE\" height 250\n  field 0 0 3000 200 \"'State ' & STATE\" font \"Arial\" 10 bold\n"
    "band detail height 200\n"
    "  field 0 0 4500 200 \"NAME\" picture \"@s50\"\n"
    "  field 4500 0 1500 200 \"AMOUNT\" picture \"@n12\" align right\n"
    "band groupfooter on \"STATE\" height 300\n"
    "  field 0 0 4500 200 \"'Vendors: '\"\n"
    "  field 1500 0 1000 200 \"AMOUNT\" picture \"@n8\" total count reset group\n"
    "  field 4500 0 1500 200 \"AMOUNT\" picture \"@n12\" align right total sum reset group\n"
    "band pagefooter height 300\n  field 0 0 7500 200 \"'Page ' & RPT:Page & ' of ' & RPT:Pages\" align right\n"
    "end\n";

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the six X characters in place, so the template has to be a writable string.
    std::string tmpl = (fs::temp_directory_path() / "klvbench-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

// Feeds the report from vendors(). at_ is the next row to fetch, cur_ and prev_ are the last two
// rows taken; load changes none of them, so going back to the previous row does not disturb the
// reading.
class BenchHost : public CRuntimeReport {
 public:
  rt::Text<50> NAME;
  rt::Text<2> STATE;
  rt::Long AMOUNT = 0;
  std::string pdf;
  BenchHost() {
    rt::Bindings::current().bind("NAME", NAME);
    rt::Bindings::current().bind("STATE", STATE);
    rt::Bindings::current().bind("AMOUNT", AMOUNT);
  }
  void OpenView() override { at_ = 0; }
  void NextRecord() override {
    if (at_ >= vendors().size()) {
      FETCHERRORCODE = 33;
      return;
    }
    const Vendor& v = vendors()[at_++];
    NAME = v.name, STATE = v.state, AMOUNT = v.amount;
    FETCHERRORCODE = 0;
  }
  void TakeRecord() override {
    // Needs a successful fetch first, which leaves at_ one past the fetched row. After the third
    // row at_ is 3, so prev_ takes the old cur_, 1, and cur_ becomes 2.
    prev_ = cur_;
    cur_ = at_ - 1;
  }
  void RestorePrevious() override { load(prev_); }
  void RestoreCurrent() override { load(cur_); }
  void PreviewReport() override { write_pdf_from_files(*PRINTPREVIEWQUEUE, pdf); }

 private:
  void load(std::size_t i) {
    const Vendor& v = vendors()[i];
    NAME = v.name, STATE = v.state, AMOUNT = v.amount;
  }
  std::size_t at_ = 0, cur_ = 0, prev_ = 0;
};

void BM_DesignedRun(benchmark::State& state) {
  for (auto _ : state) {
    TempDir dir;
    // Comes before the host, whose constructor binds its fields into Bindings::current().
    rt::Bindings::Scope scope;
    klv::ui::ScriptDriver script;
    BenchHost host;
    host.layout() = parse_layout(kLayout);
    host.FILENAME = "bench.klf";
    host.pdf = (dir.path / "designed.pdf").string();
    host.MAXPROCESSEDRECORDS = kVendors;
    host.ProcessData();
    if (host.RECORDCOUNTER != static_cast<std::uint32_t>(kVendors)) state.SkipWithError("not every record was printed");
  }
}

void BM_CodedRun(benchmark::State& state) {
  for (auto _ : state) {
    TempDir dir;
    Report r;
    r.x = 500, r.y = 900;
    r.width = 7500;
    // The page is 11000 high, less 900 above the body (500 margin and 400 header), 500 below and
    // 300 for the footer, which leaves 9300.
    r.height = 11000 - 900 - 500 - 300;
    r.header().x = 500, r.header().y = 500, r.header().height = 400;
    r.header().add(text_control("", 0, 0, 7500, 250, "Vendors by State").center().with_font({"Arial", 12, 700}));
    r.footer().x = 500, r.footer().height = 300;
    // The controls capture these by reference, so the loop has to store the new values before it
    // prints a band.
    std::string state_text, name, amount, count_text, sum_text;
    r.footer().add(string_control("", 0, 0, 7500, 200, "", [&r](const std::string&) {
      return "Page " + std::to_string(r.page()) + " of " + std::string(1, PAGE_COUNT_MARK);
    }).right());
    Band& gh = r.add_band("gh", 250);
    gh.add(string_control("", 0, 0, 3000, 200, "", [&](const std::string&) { return state_text; })
               .with_font({"Arial", 10, 700}));
    Band& detail = r.add_band("detail", 200);
    detail.add(string_control("", 0, 0, 4500, 200, "", [&](const std::string&) { return name; }));
    detail.add(string_control("", 4500, 0, 1500, 200, "", [&](const std::string&) { return amount; }).right());
    Band& gf = r.add_band("gf", 300);
    gf.add(text_control("", 0, 0, 4500, 200, "Vendors: "));
    gf.add(string_control("", 1500, 0, 1000, 200, "", [&](const std::string&) { return count_text; }));
    gf.add(string_control("", 4500, 0, 1500, 200, "", [&](const std::string&) { return sum_text; }).right());
    for (Band* b : {&gh, &detail, &gf}) b->fixed_height = true;
    PageFiles pages;
    r.open(pages);
    std::string last;
    long long count = 0, sum = 0;
    // Prints the totals of the group just ended with the layout's pictures, then zeroes them for
    // the next group.
    auto footer = [&] {
      count_text = rt::clip(rt::format(rt::Value(count), "@n8"));
      sum_text = rt::clip(rt::format(rt::Value(sum), "@n12"));
      r.print(gf);
      count = sum = 0;
    };
    for (const Vendor& v : vendors()) {
      if (v.state != last) {
        // last is empty before the first row, when there is no group to close.
        if (!last.empty()) footer();
        state_text = "State " + v.state;
        r.print(gh);
        last = v.state;
      }
      name = v.name;
      amount = rt::clip(rt::format(rt::Value(static_cast<std::int64_t>(v.amount)), "@n12"));
      r.print(detail);
      ++count;
      sum += v.amount;
    }
    // No state change follows the last row, so its group is closed here.
    footer();
    r.close();
    write_pdf_from_files(pages.files(), (dir.path / "coded.pdf").string());
    pages.remove_files();
  }
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("designer_run_10k", "BM_DesignedRun", BM_DesignedRun, "BM_CodedRun", BM_CodedRun,
                                  [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  });
  return klv::bench::run_with_ratios(argc, argv);
}

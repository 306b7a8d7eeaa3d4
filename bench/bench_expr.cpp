// A compiled filter against the same test written in C++, over 100,000 vendor rows
// read one by one into the record buffer, as a view reads them.
//
// The baseline (BM_HandWrittenFilter) is the filter as a procedure would write it by hand
// over the same buffer: the check-box test on the Byte fields, `upper(APV.State) == "CA"`
// through the framework's text functions, and the Decimal compared with a number. Both
// sides copy each row into the buffer first. `expr_filter` is the compiled filter's
// throughput over the baseline's.
#include <cstdlib>
#include <vector>

#include "platform/rt/expr.hpp"
#include "ratio.hpp"

using namespace klv::rt;

namespace {

struct Vendor {
  Long VendorID = 0;
  Text<50> VendorName;
  Byte Active = 0;
  Text<2> State;
  Decimal<15, 2> Balance;
};

const int kRows = klv::bench::sized(100000);

const std::vector<Vendor>& rows() {
  static const std::vector<Vendor> r = [] {
    std::vector<Vendor> v(kRows);
    const char* states[] = {"CA", "ca", "NY", "TX", "Ca"};
    for (int i = 0; i < kRows; ++i) {
      v[i].VendorID = i + 1;
      v[i].VendorName = "Vendor " + std::to_string(i + 1);
      v[i].Active = (i % 3) != 0 ? 1 : 0;
      v[i].State = states[i % 5];
      v[i].Balance.set_units((i * 37) % 50000);
    }
    return v;
  }();
  return r;
}

// The record buffer and the window's check boxes.
Vendor APV;
Byte ShowActive = 1;
Byte ShowInactive = 0;

void BM_CompiledFilter(benchmark::State& state) {
  Bindings b;
  b.bind("ShowActive", ShowActive);
  b.bind("ShowInactive", ShowInactive);
  b.bind("APV:VendorID", APV.VendorID);
  b.bind("APV:VendorName", APV.VendorName);
  b.bind("APV:Active", APV.Active);
  b.bind("APV:State", APV.State);
  b.bind("APV:Balance", APV.Balance);
  Expression::Compiled c = Expression::compile(
      "((ShowActive AND APV:Active) OR (ShowInactive AND ~APV:Active)) AND "
      "UPPER(APV:State)='CA' AND APV:Balance > 100",
      b);
  if (!c) {
    state.SkipWithError(c.error.message().c_str());
    return;
  }
  const Expression& e = *c.expression;
  const std::vector<Vendor>& r = rows();
  long passed = 0;
  for (auto _ : state) {
    passed = 0;
    for (const Vendor& row : r) {
      APV = row;
      if (e.test()) ++passed;
    }
    benchmark::DoNotOptimize(passed);
  }
  state.counters["passed"] = static_cast<double>(passed);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_HandWrittenFilter(benchmark::State& state) {
  const std::vector<Vendor>& r = rows();
  long passed = 0;
  for (auto _ : state) {
    passed = 0;
    for (const Vendor& row : r) {
      APV = row;
      benchmark::DoNotOptimize(ShowActive);
      if (((ShowActive && APV.Active) || (ShowInactive && !APV.Active)) &&
          upper(APV.State) == "CA" && APV.Balance > 100)
        ++passed;
    }
    benchmark::DoNotOptimize(passed);
  }
  state.counters["passed"] = static_cast<double>(passed);
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(BM_CompiledFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandWrittenFilter)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  klv::bench::compare("expr_filter", "BM_CompiledFilter", "BM_HandWrittenFilter");
  return klv::bench::run_with_ratios(argc, argv);
}

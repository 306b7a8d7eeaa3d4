// The ratio lines of the comparison benchmarks: pairs of ours and the baseline registered,
// and after the run one "ratio NAME VALUE" line each from their throughputs.
#include "ratio.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace klv::bench {
namespace {

struct Pair {
  std::string name, ours, baseline;
  Measure measure = Measure::Wall;
};

std::vector<Pair>& pairs() {
  static std::vector<Pair> p;
  return p;
}

// Keeps what the console reporter prints and remembers each run's time per iteration.
class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds_per_iteration, cpu_per_iteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.iterations > 0 && r.run_type == Run::RT_Iteration) {
        seconds_per_iteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        cpu_per_iteration[r.benchmark_name()] = r.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

} // namespace

bool small_run() {
  static const bool small = [] {
    const char* v = std::getenv("KLV_BENCH_SMALL");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return small;
}

int sized(int full, int least) { return small_run() ? std::max(full / 100, std::min(least, full)) : full; }

void compare(const std::string& name, const std::string& ours, const std::string& baseline, Measure measure) {
  pairs().push_back({name, ours, baseline, measure});
}

void compare_alternating(const std::string& name, const std::string& ours, void (*ours_fn)(benchmark::State&),
                         const std::string& baseline, void (*baseline_fn)(benchmark::State&),
                         void (*setup)(benchmark::internal::Benchmark*), Measure measure, int rounds) {
  auto reg = [&](const std::string& n, void (*fn)(benchmark::State&)) {
    auto* b = benchmark::RegisterBenchmark(n.c_str(), fn);
    if (setup) setup(b);
    if (small_run()) b->Iterations(1);
  };
  if (small_run()) rounds = 1;
  for (int r = 1; r <= rounds; ++r) {
    std::string suffix;
    if (r > 1) suffix.append(1, '#').append(std::to_string(r));
    if (r % 2 == 1) {
      reg(ours + suffix, ours_fn);
      reg(baseline + suffix, baseline_fn);
    } else {
      reg(baseline + suffix, baseline_fn);
      reg(ours + suffix, ours_fn);
    }
  }
  compare(name, ours, baseline, measure);
}

int run_with_ratios(int argc, char** argv) {
  // The smoke run: the benchmarks without an iteration count of their own run briefly.
  std::vector<char*> args(argv, argv + argc);
  char brief[] = "--benchmark_min_time=0.001";
  if (small_run()) args.insert(args.begin() + 1, brief);
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recorder rec;
  benchmark::RunSpecifiedBenchmarks(&rec);
  for (const auto& p : pairs()) {
    // The faster of a side's runs (NAME and NAME#k when registered alternating).
    const auto& times = p.measure == Measure::Cpu ? rec.cpu_per_iteration : rec.seconds_per_iteration;
    auto best = [&](const std::string& n) {
      double t = 0;
      for (const auto& [k, v] : times) {
        // A side is named as registered, with or without its arguments: "NAME" matches the
        // runs "NAME/...", "NAME#k/..." (registered alternating); "NAME/1000/iterations:1"
        // only itself and what the run adds after it.
        const std::string run = k.substr(0, k.find('/'));
        const bool same = k == n || k.rfind(n + "/", 0) == 0 || run == n || run.rfind(n + "#", 0) == 0;
        if (same && v > 0 && (t == 0 || v < t)) t = v;
      }
      return t;
    };
    double o = best(p.ours), b = best(p.baseline);
    if (o <= 0 || b <= 0) {
      // A filter may leave a side out; a name that matches no run at all is a fault to see.
      std::fprintf(stderr, "ratio %s: no run of %s\n", p.name.c_str(), o <= 0 ? p.ours.c_str() : p.baseline.c_str());
      continue;
    }
    // Throughput is the inverse of time per iteration.
    std::printf("ratio %s %.3f\n", p.name.c_str(), b / o);
  }
  benchmark::Shutdown();
  return 0;
}

} // namespace klv::bench

#include "ratio.hpp"

#include <cstdio>
#include <map>
#include <vector>

namespace klv::bench {
namespace {

struct Pair {
  std::string name, ours, baseline;
};

std::vector<Pair>& pairs() {
  static std::vector<Pair> p;
  return p;
}

// Keeps what the console reporter prints and remembers each run's time per iteration.
class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds_per_iteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.iterations > 0 && r.run_type == Run::RT_Iteration)
        seconds_per_iteration[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

} // namespace

void compare(const std::string& name, const std::string& ours, const std::string& baseline) {
  pairs().push_back({name, ours, baseline});
}

int run_with_ratios(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recorder rec;
  benchmark::RunSpecifiedBenchmarks(&rec);
  for (const auto& p : pairs()) {
    auto o = rec.seconds_per_iteration.find(p.ours);
    auto b = rec.seconds_per_iteration.find(p.baseline);
    if (o == rec.seconds_per_iteration.end() || b == rec.seconds_per_iteration.end() || o->second <= 0) continue;
    // Throughput is the inverse of time per iteration.
    std::printf("ratio %s %.3f\n", p.name.c_str(), b->second / o->second);
  }
  benchmark::Shutdown();
  return 0;
}

} // namespace klv::bench

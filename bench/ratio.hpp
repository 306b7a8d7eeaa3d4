#pragma once
// Comparison benchmarks register pairs (ours, baseline) and, after the run,
// print one line "ratio NAME VALUE": our throughput divided by the baseline's,
// both measured in the same run.
#include <benchmark/benchmark.h>

#include <string>

namespace klv::bench {

// Registers the pair; `ours` and `baseline` are benchmark names already registered.
void compare(const std::string& name, const std::string& ours, const std::string& baseline);

// Runs all benchmarks and prints the ratio lines. Use in place of BENCHMARK_MAIN().
int run_with_ratios(int argc, char** argv);

} // namespace klv::bench

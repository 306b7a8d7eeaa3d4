#pragma once
// Comparison benchmarks register pairs (ours, baseline) and, after the run,
// print one line "ratio NAME VALUE": our throughput divided by the baseline's,
// both measured in the same run.
#include <benchmark/benchmark.h>

#include <string>

namespace klv::bench {

// Registers the pair; `ours` and `baseline` are benchmark names already registered.
void compare(const std::string& name, const std::string& ours, const std::string& baseline);

// Registers both sides of a pair as benchmarks in the order ours, baseline, baseline#2,
// ours#2, so that neither side always runs first on a warmer cache or a fuller table,
// and registers the pair; each side's ratio uses its faster run. `setup` is applied to
// each of the four (units, iterations).
void compare_alternating(const std::string& name, const std::string& ours, void (*ours_fn)(benchmark::State&),
                         const std::string& baseline, void (*baseline_fn)(benchmark::State&),
                         void (*setup)(benchmark::internal::Benchmark*) = nullptr);

// Runs all benchmarks and prints the ratio lines. Use in place of BENCHMARK_MAIN().
int run_with_ratios(int argc, char** argv);

} // namespace klv::bench

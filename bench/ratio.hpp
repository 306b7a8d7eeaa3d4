#pragma once
// Comparison benchmarks register pairs (ours, baseline) and, after the run,
// print one line "ratio NAME VALUE": our throughput divided by the baseline's,
// both measured in the same run.
#include <benchmark/benchmark.h>

#include <string>

namespace klv::bench {

// What a pair's ratio compares: the wall time of a run (the default), or the CPU time it
// used. CPU time suits a pair whose two sides work on one thread without waiting for
// anything: it does not count the time the run waited for a core on a loaded machine.
enum class Measure { Wall, Cpu };

// Registers the pair; `ours` and `baseline` are benchmark names already registered.
void compare(const std::string& name, const std::string& ours, const std::string& baseline,
             Measure measure = Measure::Wall);

// Registers both sides of a pair as benchmarks in the order ours, baseline, baseline#2,
// ours#2 (ours#3, baseline#3 ... for more `rounds`), so that neither side always runs
// first on a warmer cache or a fuller table, and registers the pair; each side's ratio
// uses its fastest run. `setup` is applied to each run (units, iterations).
void compare_alternating(const std::string& name, const std::string& ours, void (*ours_fn)(benchmark::State&),
                         const std::string& baseline, void (*baseline_fn)(benchmark::State&),
                         void (*setup)(benchmark::internal::Benchmark*) = nullptr, Measure measure = Measure::Wall,
                         int rounds = 2);

// The smoke run (KLV_BENCH_SMALL set and not "0"): every benchmark at a small size, once,
// to see that it still runs to its end; its figures mean nothing. CI makes it.
bool small_run();
// A benchmark's size: `full`, or in the smoke run a hundredth of it and at least `least`
// (a size that must stay above another's keeps its place by scaling both).
int sized(int full, int least = 1);

// Runs all benchmarks and prints the ratio lines. Use in place of BENCHMARK_MAIN().
int run_with_ratios(int argc, char** argv);

} // namespace klv::bench

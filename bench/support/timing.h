#pragma once
// Clocks for the benchmarks: one piece of work timed once, a piece run many times, and the
// benchmark's own loop timed beside a baseline run as often.

#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

namespace quillon::bench {

// The seconds `work` takes.
double seconds_of(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double milliseconds_of(auto&& work) { return seconds_of(work) * 1e3; }

// The mean seconds of `runs` runs of `run`.
double seconds_per_run(auto&& run, std::int64_t runs) {
  return seconds_of([&] {
           for (std::int64_t i = 0; i < runs; ++i) run();
         }) /
         static_cast<double>(runs);
}

struct LoopTimes {
  double seconds = 0;           // one pass of the measured work
  double baseline_seconds = 0;  // one pass of the baseline
  double ratio() const { return seconds / baseline_seconds; }
};

// Runs the benchmark's loop over `measured`, then `baseline` as often.
LoopTimes time_loop_against(benchmark::State& state, auto&& measured, auto&& baseline) {
  const double total = seconds_of([&] {
    for (auto _ : state) measured();
  });
  const auto runs = static_cast<std::int64_t>(state.iterations());
  return {.seconds = total / static_cast<double>(runs), .baseline_seconds = seconds_per_run(baseline, runs)};
}

}  // namespace quillon::bench

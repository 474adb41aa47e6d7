// What every start pays: opening an already set-up vault file, which re-runs the whole schema
// set-up; and the in-memory placeholder, which runs it on an empty database.

#include <filesystem>

#include <benchmark/benchmark.h>

#include "app/db/open.h"
#include "bench/support/temp_folder.h"

namespace quillon::db {
namespace {

void BM_OpenSetUpFile(benchmark::State& state) {
  const bench::TempFolder folder("db-open-bench");
  const auto path = folder.path() / "primary.db";
  if (!open_database(path)) {
    state.SkipWithError("first open failed");
    return;
  }
  for (auto _ : state) {
    auto database = open_database(path);
    if (!database) state.SkipWithError(database.error().message.c_str());
    benchmark::DoNotOptimize(database);
  }
}
BENCHMARK(BM_OpenSetUpFile)->Unit(benchmark::kMillisecond);

void BM_OpenInMemory(benchmark::State& state) {
  for (auto _ : state) {
    auto database = open_in_memory_database();
    if (!database) state.SkipWithError(database.error().message.c_str());
    benchmark::DoNotOptimize(database);
  }
}
BENCHMARK(BM_OpenInMemory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon::db

BENCHMARK_MAIN();

// What every start pays: opening an already set-up vault file, which re-runs the whole schema
// set-up; and the in-memory placeholder, which runs it on an empty database.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "app/db/open.h"

namespace quillon::db {
namespace {

std::filesystem::path bench_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "db-open-bench.XXXXXX").string();
  return mkdtemp(pattern.data());
}

void BM_OpenSetUpFile(benchmark::State& state) {
  const auto folder = bench_folder();
  const auto path = folder / "primary.db";
  if (!open_database(path)) {
    state.SkipWithError("first open failed");
    return;
  }
  for (auto _ : state) {
    auto database = open_database(path);
    if (!database) state.SkipWithError(database.error().message.c_str());
    benchmark::DoNotOptimize(database);
  }
  std::filesystem::remove_all(folder);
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

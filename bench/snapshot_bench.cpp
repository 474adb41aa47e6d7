// Snapshots of a vault database of about 200 MB: creation (VACUUM INTO and zstd level 10),
// verification (decompression and the full integrity check) and restore. Each reports the
// process's peak resident memory, which must stay flat: both directions stream through 8192-byte
// buffers and nothing of the copy is held in memory.

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/temp_folder.h"
#include "core/sqlite/connection.h"
#include "vault/snapshots/snapshot_restore.h"
#include "vault/snapshots/snapshot_store.h"
#include "vault/vault_layout.h"

namespace quillon::vault {
namespace {

namespace fs = std::filesystem;

// About 820 bytes a row: some 200 MB of database.
constexpr int row_count = 250 * 1024;

double peak_resident_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// A vault whose database holds rows of text that compress about as well as real answers do.
struct BenchVault {
  BenchVault() {
    fs::create_directories(vault_data_dir(root()));
    auto connection = open();
    (void)connection.execute_batch(
        "PRAGMA journal_mode = WAL; CREATE TABLE rows (id INTEGER PRIMARY KEY, body TEXT NOT NULL);"
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT " +
        std::to_string(row_count) +
        ") INSERT INTO rows (body) SELECT printf('%d|%s|%s', i, hex(randomblob(200)), "
        "substr('Москва Казань Коледино Электросталь Подольск Тула ', 1 + i % 7, 500)) || "
        "zeroblob(300) FROM n; COMMIT;");
  }
  const fs::path& root() const { return folder.path(); }

  sqlite::Connection open() const {
    return std::move(*sqlite::Connection::open(vault_db_path(root()).native(), sqlite::default_open_flags,
                                               std::chrono::seconds(5)));
  }

  bench::TempFolder folder{"snapshot-bench"};
};

BenchVault& bench_vault() {
  static BenchVault vault;
  return vault;
}

void report_memory(benchmark::State& state) { state.counters["peak_rss_mb"] = peak_resident_megabytes(); }

void BM_CreateSnapshot(benchmark::State& state) {
  auto connection = bench_vault().open();
  for (auto _ : state) {
    auto id = create_manual_snapshot(connection, bench_vault().root(), std::nullopt, "0.1.0");
    if (!id) state.SkipWithError(id.error().message().c_str());
    state.PauseTiming();
    if (id) (void)delete_snapshot(bench_vault().root(), *id);
    state.ResumeTiming();
  }
  state.counters["database_mb"] = static_cast<double>(fs::file_size(vault_db_path(bench_vault().root()))) / 1e6;
  report_memory(state);
}
BENCHMARK(BM_CreateSnapshot)->Unit(benchmark::kSecond)->Iterations(2);

// The snapshot the verification and the restore start from.
const std::string& kept_snapshot() {
  static const std::string id = [] {
    auto connection = bench_vault().open();
    return create_manual_snapshot(connection, bench_vault().root(), std::nullopt, "0.1.0").value_or("");
  }();
  return id;
}

void BM_VerifySnapshot(benchmark::State& state) {
  for (auto _ : state) {
    auto report = verify_snapshot(bench_vault().root(), kept_snapshot());
    if (!report) state.SkipWithError(report.error().message().c_str());
  }
  report_memory(state);
}
BENCHMARK(BM_VerifySnapshot)->Unit(benchmark::kSecond)->Iterations(2);

void BM_RestoreSnapshot(benchmark::State& state) {
  for (auto _ : state) {
    auto restored = restore_snapshot(bench_vault().root(), kept_snapshot());
    if (!restored) state.SkipWithError(restored.error().message().c_str());
    state.PauseTiming();
    for (const auto& entry : fs::directory_iterator(vault_data_dir(bench_vault().root()))) {
      if (entry.path().filename().native().starts_with("primary_pre_restore_")) fs::remove(entry.path());
    }
    state.ResumeTiming();
  }
  report_memory(state);
}
BENCHMARK(BM_RestoreSnapshot)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
}  // namespace quillon::vault

BENCHMARK_MAIN();

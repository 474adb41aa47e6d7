// The raw store: putting and reading back 1 000 answers of about 200 KB (compression dominates;
// the baseline is bare zstd at level 10 in memory), listing one endpoint out of 100 000 rows (the
// baseline is the same SQL read without building entries), and the orphan sweep over 50 000 files
// that all have rows (the baseline is the bare two-level folder walk and the one read of the index's
// keys that the sweep must do, run as often). Each prints its ratio to the baseline as `x_baseline`.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zstd.h>

#include "app/db/open.h"
#include "bench/support/temp_folder.h"
#include "bench/support/timing.h"
#include "core/hash/sha256.h"
#include "core/sqlite/connection.h"
#include "vault/migrations/runner.h"
#include "vault/raw_store/raw_blob.h"
#include "vault/raw_store/raw_gc.h"
#include "vault/raw_store/raw_index.h"
#include "vault/raw_store/raw_store.h"
#include "vault/vault_layout.h"
#include "vault/vault_queries.h"

namespace quillon::vault {
namespace {

namespace fs = std::filesystem;

constexpr int answer_count = 1000;
// The least size of a body, in bytes: generation stops at the first record that reaches it, so
// real bodies run over by less than one record.
constexpr std::size_t answer_size = 200 * 1000;
constexpr int listed_rows = 100000;
// Rows are dealt out by i % 10, so each endpoint holds 100,000 / 10 = 10,000 of them, the number
// BM_ListOneEndpoint checks for.
constexpr int endpoint_count = 10;
constexpr int orphan_files = 50000;

using bench::seconds_of;

// A vault folder with a migrated database, removed afterwards.
struct BenchVault {
  // The order matters: the data folder must exist before a database file can be created in it, and
  // the migrations build on the schema that open_database lays down.
  BenchVault() {
    fs::create_directories(vault_data_dir(root()));
    // The database core's schema, then the vault's versions up to the raw index and beyond.
    (void)db::open_database(vault_db_path(root()));
    auto connection = open();
    (void)run_migrations(connection, 13, "vid", "0.1.0");
  }
  const fs::path& root() const { return folder.path(); }

  // Opens a separate connection on each call, owned by the caller. The benchmarks declare theirs
  // after the vault, so it is destroyed first, before the folder it points into.
  sqlite::Connection open() const {
    return std::move(*sqlite::Connection::open(vault_db_path(root()).native(), sqlite::default_open_flags,
                                               std::chrono::seconds(5)));
  }

  bench::TempFolder folder{"raw-store-bench"};
};

// Answers that look like the marketplace's: repeated keys, varying numbers and names.
const std::vector<std::string>& answers() {
  static const std::vector<std::string> bodies = [] {
    std::vector<std::string> out;
    // A fixed seed gives the same bodies on every run. It carries on from one body to the next, so
    // the bodies differ from each other; the unsigned arithmetic wraps by definition.
    unsigned seed = 7;
    for (int i = 0; i < answer_count; ++i) {
      std::string body = "[";
      while (body.size() < answer_size) {
        seed = seed * 1103515245u + 12345u;
        body += "{\"nmID\":" + std::to_string(seed % 900000000) + ",\"name\":\"Товар " + std::to_string(seed % 977) +
                "\",\"stockCount\":" + std::to_string(seed % 5000) + ",\"stockSum\":" +
                std::to_string((seed % 100000) / 7.0) + ",\"warehouse\":\"Коледино\"},";
      }
      // Replaces the comma after the last record, which closes the JSON array without changing the
      // body's length.
      body.back() = ']';
      out.push_back(std::move(body));
    }
    return out;
  }();
  return bodies;
}

// The nominal volume, 1000 × 200,000 bytes = 200 MB, without the small overrun of each body.
double answer_megabytes() { return static_cast<double>(answer_count * answer_size) / 1e6; }

void BM_PutAnswers(benchmark::State& state) {
  const double baseline = seconds_of([] {
    for (const auto& body : answers()) {
      // ZSTD_compressBound gives the worst-case frame size, so compression can't fail for lack of
      // room.
      std::string frame(ZSTD_compressBound(body.size()), '\0');
      benchmark::DoNotOptimize(ZSTD_compress(frame.data(), frame.size(), body.data(), body.size(), 10));
    }
  });
  double measured = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh vault per iteration keeps the puts from meeting blobs and rows of an earlier one.
    BenchVault vault;
    auto connection = vault.open();
    state.ResumeTiming();
    // The reported rates rest on this time, which covers the puts alone and leaves out the vault's
    // set-up and removal.
    measured += seconds_of([&] {
      for (int i = 0; i < answer_count; ++i) {
        auto entry = raw_store::put(connection, vault.root(), "wb_stocks", "v3", std::to_string(i), 1, answers()[i],
                                    "application/json");
        if (!entry) state.SkipWithError(entry.error().message().c_str());
      }
    });
  }
  state.counters["MB_per_s"] = answer_megabytes() * static_cast<double>(state.iterations()) / measured;
  state.counters["zstd_MB_per_s"] = answer_megabytes() / baseline;
  // The baseline ran once, so the measured total is first averaged over the iterations.
  state.counters["x_baseline"] = measured / static_cast<double>(state.iterations()) / baseline;
}
BENCHMARK(BM_PutAnswers)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReadAnswers(benchmark::State& state) {
  BenchVault vault;
  std::vector<std::string> keys;
  std::vector<std::string> frames;
  {
    // This connection serves the filling alone and closes with the block; the timed reads need
    // just the folder and the key.
    auto connection = vault.open();
    for (int i = 0; i < answer_count; ++i) {
      auto entry = raw_store::put(connection, vault.root(), "wb_stocks", "v3", std::to_string(i), 1, answers()[i],
                                  "application/json");
      keys.push_back(entry->sha256);
      frames.push_back(std::string(ZSTD_compressBound(answers()[i].size()), '\0'));
      // Cuts the frame from its worst-case size to the length ZSTD_compress returns, because
      // ZSTD_decompress must be given the exact compressed size.
      frames.back().resize(ZSTD_compress(frames.back().data(), frames.back().size(), answers()[i].data(),
                                         answers()[i].size(), 10));
    }
  }
  const double baseline = seconds_of([&] {
    for (const auto& frame : frames) {
      // The extra 1000 bytes hold the part of a body beyond answer_size, which is less than one
      // record.
      std::string body(answer_size + 1000, '\0');
      benchmark::DoNotOptimize(ZSTD_decompress(body.data(), body.size(), frame.data(), frame.size()));
    }
  });
  double measured = 0;
  for (auto _ : state) {
    measured += seconds_of([&] {
      for (const auto& key : keys) {
        auto body = read_raw_blob(vault.root(), key);
        if (!body) state.SkipWithError(body.error().message().c_str());
        benchmark::DoNotOptimize(body);
      }
    });
  }
  state.counters["MB_per_s"] = answer_megabytes() * static_cast<double>(state.iterations()) / measured;
  state.counters["x_baseline"] = measured / static_cast<double>(state.iterations()) / baseline;
}
BENCHMARK(BM_ReadAnswers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListOneEndpoint(benchmark::State& state) {
  BenchVault vault;
  auto connection = vault.open();
  (void)connection.execute_batch(
      "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT " + std::to_string(listed_rows) +
      ") INSERT INTO raw_index (sha256, endpoint, api_version, params_json, seller_id, fetched_at, size_bytes, "
      "compressed_bytes, content_type) SELECT lower(hex(randomblob(32))), 'kind_' || (i % " +
      std::to_string(endpoint_count) +
      "), 'v1', '{\"date\":\"2024-05-01\"}', 1, strftime('%Y-%m-%dT%H:%M:%S+00:00', 1700000000 + i, 'unixepoch'), "
      "200000, 20000, 'application/json' FROM n; COMMIT;");
  // Joined from the shared query pieces, so a change to the listing's SQL there reaches the
  // baseline too.
  const std::string sql = std::string(queries::raw_listing_base) + std::string(queries::raw_listing_endpoint) +
                          std::string(queries::raw_listing_order);
  const double baseline = seconds_of([&] {
    // Takes just the first column of each row, which leaves out the cost of building entries.
    auto rows = connection.query_rows(sql, {"kind_3"}, sqlite::first_column<std::string>);
    benchmark::DoNotOptimize(rows);
  });
  double measured = 0;
  for (auto _ : state) {
    measured += seconds_of([&] {
      auto entries = list_raw_entries(connection, {.endpoint = "kind_3"});
      // A wrong row count fails the benchmark, so a listing that returns too little can't pass for
      // a fast one.
      if (!entries || entries->size() != listed_rows / endpoint_count) state.SkipWithError("listing failed");
    });
  }
  state.counters["x_baseline"] = measured / static_cast<double>(state.iterations()) / baseline;
}
BENCHMARK(BM_ListOneEndpoint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OrphanSweep(benchmark::State& state) {
  BenchVault vault;
  auto connection = vault.open();
  (void)connection.execute_batch("BEGIN;");
  // All rows go in under one transaction, opened before the loop and committed after it; a commit
  // per row would make the set-up far slower.
  for (int i = 0; i < orphan_files; ++i) {
    const std::string key = hash::sha256_hex(std::to_string(i));
    (void)connection.execute(
        "INSERT INTO raw_index (sha256, endpoint, params_json, fetched_at, size_bytes, compressed_bytes) VALUES "
        "(?1, 'e', '{}', '2024-05-01T00:00:00+00:00', 1, 1)",
        {key});
    // Files are sharded by the first two hex digits of the key. For i = 0 the key starts with
    // 5feceb66, so the file lands in the folder 5f.
    const fs::path path = vault_raw_cache_dir(vault.root()) / key.substr(0, 2) / (key + ".json.zst");
    fs::create_directories(path.parent_path());
    std::fclose(std::fopen(path.c_str(), "w"));
  }
  (void)connection.execute_batch("COMMIT;");
  const bench::LoopTimes times = bench::time_loop_against(
      state,
      [&] {
        auto deleted = gc_raw_orphans(connection, vault.root());
        // Each file has its row, so any deletion is an error. It also keeps the work equal, as
        // every iteration finds the same 50,000 files.
        if (!deleted || *deleted != 0) state.SkipWithError("sweep failed");
      },
      [&] {
        auto keys = connection.query_rows(queries::raw_all_keys, {}, sqlite::first_column<std::string>);
        benchmark::DoNotOptimize(keys);
        std::size_t files = 0;
        for (const auto& shard : fs::directory_iterator(vault_raw_cache_dir(vault.root()))) {
          // Counts the files from the folder entries without opening them.
          for (const auto& file : fs::directory_iterator(shard.path())) files += file.is_regular_file() ? 1 : 0;
        }
        benchmark::DoNotOptimize(files);
      });
  state.counters["sweep_ms"] = times.seconds * 1e3;
  state.counters["baseline_ms"] = times.baseline_seconds * 1e3;
  state.counters["x_baseline"] = times.ratio();
}
BENCHMARK(BM_OrphanSweep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::vault

BENCHMARK_MAIN();

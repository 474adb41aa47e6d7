// The warehouse-speed feature at scale: one run of 1,000 SKUs × 69 destinations × 3 warehouses
// (207,000 snapshots). Timed: storing one request's 300 snapshot rows against the bare prepared
// insert of the same rows; reading one card answer of 100 products and building its rows against
// the bare parse of the same text; and the report over the whole run against the bare read of its
// snapshots (`*_over_bare` are the time ratios).

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "app/state/app_state.h"
#include "app/wb_public/refresh_run.h"
#include "app/wb_public/speed_report.h"
#include "app/wb_public/store/speed_tables.h"
#include "bench/support/generated_vault.h"
#include "core/json/json.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"

namespace quillon::wb_public {
namespace {

// Feeds both {0} places of speed_fill: the run's skus_total and the bound of the recursive list of
// products, so the two stay equal.
constexpr int products = 1000;

// Fills run 1 by a join with no condition: every product meets every destination of
// wb_dest_catalog and each of the three rows of wh. The test wh.k = n.i % 3 marks one top choice
// per product and destination. For n.i = 4 the product is nm_id 5, 4 % 3 = 1 makes warehouse
// 117986 the top choice, and its time1_days is 1 + (4 + 1) % 3 = 3. The text goes through
// fmt::format, so a literal brace added here has to be doubled.
constexpr std::string_view speed_fill = R"sql(
INSERT INTO wb_warehouse_speed_refresh (id, seller_id, started_at, skus_total, dests_total, status, warnings_json)
VALUES (1, 1, '2025-03-01T10:00:00+03:00', {0}, 69, 'completed', '[]');
CREATE TEMP TABLE wh (k INTEGER, wh_id INTEGER);
INSERT INTO wh VALUES (0, 507), (1, 117986), (2, 999);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {0} - 1)
INSERT INTO wb_warehouse_speed_snapshot (refresh_id, seller_id, nm_id, dest_id, wh_id, time1_days, time2_hours,
                                         dist_km, priority, qty, is_top_choice)
SELECT 1, 1, n.i + 1, d.dest_id, wh.wh_id, 1 + (n.i + wh.k) % 3, 10 + abs(n.i * 7 + d.dest_id) % 80, 100, 1000, 5,
       wh.k = n.i % 3
FROM n, wb_dest_catalog d, wh;
)sql";

// The vault shared by the insert and report benchmarks, with an AppState over its database. When
// error is not empty the state may be null or its tables unfilled, so callers test error first.
// The vault is declared before state and so outlives the pointer state holds into it.
struct SpeedVault {
  bench::GeneratedVault vault{"speed-report-bench", ""};
  std::shared_ptr<app::AppState> state;
  std::string error;

  SpeedVault() {
    if (!vault.error().empty()) {
      error = vault.error();
      return;
    }
    // Migrations run first because the fill writes to the speed tables and takes its destinations
    // from wb_dest_catalog.
    auto filled = vault.database()->with_connection([&](sqlite::Connection& connection) {
      auto migrated = vault::run_migrations(connection, vault::CURRENT_SCHEMA_VERSION, "bench", "0.1.0");
      if (!migrated) {
        // The migration error is rewrapped as a sqlite::Error because both returns of the lambda
        // must have one type.
        return std::expected<void, sqlite::Error>(std::unexpected(sqlite::Error{{}, 0, migrated.error().message()}));
      }
      // One transaction spares the fill a commit per row. The checkpoint stands after COMMIT, as
      // it cannot run inside the transaction, and moves what the write-ahead log holds into the
      // main file before anything is timed.
      return connection.execute_batch(
          fmt::format("BEGIN;{}COMMIT;PRAGMA wal_checkpoint(TRUNCATE);", fmt::format(speed_fill, products)));
    });
    if (!filled) error = filled.error().message;
    state = std::make_shared<app::AppState>();
    // The deleter does nothing because the vault owns the database; a default one would delete it
    // a second time.
    state->db = std::shared_ptr<db::Database>(vault.database(), [](db::Database*) {});
  }
};

// Built on the first call and then reused. Callers fetch it before their loops, which keeps the
// fill out of the measured time.
SpeedVault& speed_vault() {
  static SpeedVault vault;
  return vault;
}

// One request's rows: 100 SKUs at three warehouses for one destination of a run of its own.
std::vector<NewSpeedSnapshot> request_rows(std::int64_t refresh_id) {
  std::vector<NewSpeedSnapshot> rows;
  for (std::int64_t nm = 1; nm <= 100; ++nm) {
    for (const std::int64_t wh : {507, 117986, 999}) {
      // seller_id is not named, so it keeps the struct's default, and bare_insert binds that same
      // value.
      rows.push_back({.refresh_id = refresh_id, .nm_id = nm, .dest_id = -1298976, .wh_id = wh, .time1_days = 1,
                      .time2_hours = 20, .dist_km = 100, .priority = 1000, .qty = 5, .is_top_choice = wh == 507});
    }
  }
  return rows;
}

// The floor for insert_speed_snapshots: one statement prepared once and reused for every row in a
// single transaction. The handle must have no transaction open, since BEGIN does not nest.
void bare_insert(sqlite3* bare, const std::vector<NewSpeedSnapshot>& rows) {
  sqlite3_exec(bare, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(bare,
                     "INSERT OR IGNORE INTO wb_warehouse_speed_snapshot (refresh_id, seller_id, nm_id, dest_id, wh_id, "
                     "time1_days, time2_hours, dist_km, priority, qty, is_top_choice) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                     -1, &statement, nullptr);
  for (const auto& row : rows) {
    // The order must follow the column list of the INSERT. SQLite numbers parameters from 1, so
    // values[0], the refresh_id, goes to parameter 1 and values[10], is_top_choice, to parameter
    // 11 as 0 or 1.
    const std::int64_t values[] = {row.refresh_id, row.seller_id, row.nm_id,   row.dest_id, row.wh_id, row.time1_days,
                                   row.time2_hours, row.dist_km,  row.priority, row.qty,    row.is_top_choice};
    for (int i = 0; i < 11; ++i) sqlite3_bind_int64(statement, i + 1, values[i]);
    sqlite3_step(statement);
    // Without the reset, the binds for the next row would be refused.
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_InsertSnapshotsOfOneRequest(benchmark::State& state) {
  SpeedVault& vault = speed_vault();
  if (!vault.error.empty()) return state.SkipWithError(vault.error.c_str());
  // A second writable handle on the vault file for the baseline; the app's connection is idle meanwhile.
  sqlite3* writer = nullptr;
  // The path is asked of the vault's own handle, so both sides write to the same file and the same
  // indexes. Without the CREATE flag a wrong path fails instead of making an empty database.
  sqlite3_open_v2(sqlite3_db_filename(vault.vault.bare(), "main"), &writer, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_busy_timeout(writer, 5000);
  // Each side takes a fresh run id in every iteration: 1001 for ours and 1002 for the bare insert,
  // then 1003 and 1004. No batch repeats rows that INSERT OR IGNORE could pass over cheaply, and
  // run 1 stays as filled.
  std::int64_t refresh_id = 1000;
  double ours = 0;
  double bare = 0;
  for (auto _ : state) {
    const auto rows = request_rows(++refresh_id);
    const double took =
        bench::seconds_of([&] { benchmark::DoNotOptimize(insert_speed_snapshots(*vault.state->db, rows)); });
    const auto bare_rows = request_rows(++refresh_id);
    bare += bench::seconds_of([&] { bare_insert(writer, bare_rows); });
    ours += took;
    state.SetIterationTime(took);
  }
  state.counters["bare_ms"] = bare * 1000 / static_cast<double>(state.iterations());
  state.counters["insert_over_bare"] = ours / bare;
  sqlite3_close(writer);
}

// Each product has two sizes: "42" stocked at 507 and 117986, and "44" at 999. That makes three
// stock entries a product, 300 in the answer. Doubled braces are fmt's escape for single ones; the
// lone {} takes the id.
std::string card_answer_of_100_products() {
  std::vector<std::string> items;
  for (int id = 1; id <= 100; ++id) {
    items.push_back(fmt::format(
        R"({{"id":{},"name":"Платье","time1":1,"time2":14,"wh":507,"dist":30,"totalQuantity":15,"sizes":[)"
        R"({{"name":"42","stocks":[{{"wh":507,"dtype":4,"time1":1,"time2":14,"dist":30,"qty":8,"priority":20000}},)"
        R"({{"wh":117986,"time1":2,"time2":40,"dist":800,"qty":4,"priority":15000}}]}},)"
        R"({{"name":"44","stocks":[{{"wh":999,"time1":3,"time2":50,"dist":30,"qty":3,"priority":1}}]}}]}})",
        id));
  }
  return fmt::format(R"({{"products":[{}]}})", fmt::join(items, ","));
}

// Reading the text and building the rows are timed as one, while the baseline only parses the text
// into a generic JSON tree. Nothing is stored, so no vault is needed.
void BM_ReadOneCardAnswerAndBuildItsRows(benchmark::State& state) {
  const std::string body = card_answer_of_100_products();
  double ours = 0;
  double bare = 0;
  for (auto _ : state) {
    const double took = bench::seconds_of([&] {
      auto answer = json::read<PublicCardResponse>(body, json::Use::answer_text);
      benchmark::DoNotOptimize(build_speed_snapshot_rows(*answer, 1, 1, -1298976));
    });
    bare += bench::seconds_of([&] { benchmark::DoNotOptimize(nlohmann::json::parse(body)); });
    ours += took;
    state.SetIterationTime(took);
  }
  state.counters["parse_bare_us"] = bare * 1e6 / static_cast<double>(state.iterations());
  state.counters["read_over_bare"] = ours / bare;
}

// Steps through run 1 and reads all twelve columns without keeping them, so the ratio shows what
// the report adds to the read. The filter leaves out rows the insert benchmark put in the same
// table under other run ids.
std::size_t bare_snapshot_read(sqlite3* bare) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(bare,
                     "SELECT id, refresh_id, seller_id, nm_id, dest_id, wh_id, time1_days, time2_hours, dist_km, "
                     "priority, qty, is_top_choice FROM wb_warehouse_speed_snapshot WHERE refresh_id = 1 ORDER BY id",
                     -1, &statement, nullptr);
  std::size_t rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    ++rows;
    for (int column = 0; column < 12; ++column) benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
  }
  sqlite3_finalize(statement);
  return rows;
}

void BM_ReportOverTheWholeRun(benchmark::State& state) {
  SpeedVault& vault = speed_vault();
  if (!vault.error.empty()) return state.SkipWithError(vault.error.c_str());
  double ours = 0;
  double bare = 0;
  for (auto _ : state) {
    std::string failure;
    // The report is destroyed inside the timed lambda, so freeing it counts too. The error is
    // carried out in failure because a return in the lambda would not leave the benchmark.
    const double took = bench::seconds_of([&] {
      auto report = get_warehouse_speed_report_v2(1, *vault.state);
      if (!report) failure = report.error();
      benchmark::DoNotOptimize(report);
    });
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    bare += bench::seconds_of([&] { benchmark::DoNotOptimize(bare_snapshot_read(vault.vault.bare())); });
    ours += took;
    state.SetIterationTime(took);
  }
  state.counters["bare_ms"] = bare * 1000 / static_cast<double>(state.iterations());
  state.counters["report_over_bare"] = ours / bare;
}

// Manual time makes the library report only what SetIterationTime was given, leaving out the
// baseline run in the same loop. Twenty iterations add 20 × 2 × 300 = 12,000 rows at most to the
// shared vault.
BENCHMARK(BM_InsertSnapshotsOfOneRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReadOneCardAnswerAndBuildItsRows)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReportOverTheWholeRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::wb_public
BENCHMARK_MAIN();

// The logistics commands at scale: 1,000 SKUs shipped from 100 seeded warehouses, 300,000 orders over
// the 92 days ending today, 300,000 "Логистика" charges of the last 30 days, each with its order, and
// 300,000 office stock rows of today (1,000 SKUs × 100 offices × 3 sizes). The commands run end to
// end (reads included) against the bare SQLite reads of the same rows in the same run
// (`command_over_bare` is their time ratio); the pure computations run alone over rows read once
// beforehand; the office run's flatten and transactional write of 300,000 rows run against the same
// rows bound and inserted through the bare SQLite API.

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <type_traits>
#include <variant>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/analytics/reads/logistics_queries.h"
#include "app/logistics/localization_commands.h"
#include "app/logistics/office_stock_sync.h"
#include "app/logistics/logistics_memos.h"
#include "app/logistics/overspend.h"
#include "app/logistics/stock_distribution.h"
#include "app/logistics/stockout.h"
#include "app/logistics/supply_plan.h"
#include "app/state/app_state.h"
#include "bench/support/bare_read.h"
#include "bench/support/generated_vault.h"
#include "core/json/record_table.h"
#include "core/sqlite/record_params.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"
#include "market/wb/transform/flat_sizes_offices.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"

namespace quillon::logistics {
namespace {

// Argument {0} of the fill. Charge i carries the srid 'o-' || i of order i, so charge_count must
// not exceed order_count, or the charges past the end would join to no order.
constexpr int order_count = 300'000;
constexpr int charge_count = 300'000;
// Articles are numbered 1 to 1,000 as 1 + i % products. Because 10 and 100 both divide 1,000, i %
// products also fixes the district and the office, so each article ships from one office to one
// district. Day and article repeat together only after 23,000 orders, the least common multiple of
// 92 and 1,000, so the 300,000 orders fall on 23,000 distinct day routes.
constexpr int products = 1000;
// The fill numbers this many names of wb_warehouse_geo from 0 and looks them up by k. Were fewer
// seeded, the lookups of the absent numbers would give NULL office names.
constexpr int offices = 100;

// The orders take the first 100 seeded warehouses by name and the eight districts in turn; one in
// ten goes to a buyer district text that names none.
constexpr std::string_view logistics_fill = R"sql(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {2} - 1)
INSERT INTO known_skus (nm_id, product_name) SELECT i + 1, 'Товар ' || i FROM n;
CREATE TEMP TABLE office AS
  SELECT row_number() OVER (ORDER BY office_name) - 1 AS k, office_name FROM wb_warehouse_geo LIMIT {3};
CREATE TEMP TABLE district (k INTEGER, name TEXT);
INSERT INTO district VALUES (0, 'Центральный федеральный округ'), (1, 'Северо-Западный федеральный округ'),
  (2, 'Приволжский федеральный округ'), (3, 'Южный федеральный округ'), (4, 'Северо-Кавказский федеральный округ'),
  (5, 'Уральский федеральный округ'), (6, 'Сибирский федеральный округ'), (7, 'Дальневосточный федеральный округ'),
  (8, 'Москва'), (9, 'Сибирский федеральный округ');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {0} - 1)
INSERT INTO orders_geo (date, nm_id, srid, is_cancel, warehouse, country_name, oblast_okrug_name)
SELECT date('{4}', '-' || (i % 92) || ' days'), 1 + i % {2}, 'o-' || i, 0,
       (SELECT office_name FROM office WHERE k = (i * 7) % {3}), 'Россия',
       (SELECT name FROM district WHERE k = i % 10) FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {2} * {3} * 3 - 1)
INSERT INTO stocks_sizes_offices (date, nm_id, product_name, size_name, chrt_id, office_id, office_name,
                                  stock_count_office)
SELECT '{4}', 1 + i % {2}, 'Товар', 'S' || (i / ({2} * {3})), 1 + i / ({2} * {3}), (i / {2}) % {3},
       (SELECT office_name FROM office WHERE k = (i / {2}) % {3}), i % 7 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {2} - 1)
INSERT INTO stocks_products (date, nm_id, stock_count) SELECT '{4}', i + 1, 50 + i % 100 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {1} - 1)
INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, srid, supplier_oper_name, office_name, delivery_rub, report_type)
SELECT i + 1, date('{4}', '-' || (i % 30) || ' days'), 1 + i % {2}, 'o-' || i, 'Логистика',
       (SELECT office_name FROM office WHERE k = (i * 7) % {3}), 30 + i % 90, 1 FROM n;
)sql";

// The day is taken with the clock's local offset, so near midnight it can differ from the UTC day.
// Every filled date counts back from it, and it has to agree with days_ago(0), which bounds the
// reads.
std::string local_today() {
  const time::Now now = time::active_clock().now();
  return time::format_day(time::day_of(now.utc, now.local_offset));
}

// The generated vault, migrated first so that the warehouse list is seeded.
struct LogisticsVault {
  // Declared before state so that it is destroyed after it: state->db only borrows this vault's
  // database.
  bench::GeneratedVault vault{"logistics-bench", ""};
  std::shared_ptr<app::AppState> state;
  // Empty once the vault is ready. A set-up failure is kept here instead of thrown, so that
  // compare and the write benchmark can skip with its text and inputs() can pass it on.
  std::string error;

  LogisticsVault() {
    if (!vault.error().empty()) {
      error = vault.error();
      return;
    }
    // The arguments fill {0} to {4} in this order. Order 95, for example, is dated 95 % 92 = 3
    // days ago, for article 96, from office 95 * 7 % 100 = 65, to district 5. Charge 95 has the
    // same article, office and srid, but is dated 95 % 30 = 5 days ago and costs 30 + 95 % 90 =
    // 35.
    const std::string fill =
        fmt::format(logistics_fill, order_count, charge_count, products, offices, local_today());
    auto filled = vault.database()->with_connection([&](sqlite::Connection& connection) {
      auto migrated = vault::run_migrations(connection, vault::CURRENT_SCHEMA_VERSION, "bench", "0.1.0");
      // The callback has a single error type, so a migration failure is carried as a SQLite error
      // holding its message.
      if (!migrated) return std::expected<void, sqlite::Error>(std::unexpected(sqlite::Error{{}, 0, migrated.error().message()}));
      // One transaction spares a commit per statement. The checkpoint has to follow COMMIT, since
      // it cannot run inside a write transaction; it moves the filled pages from the write-ahead
      // log into the main file, so the timed reads do not have to look them up in a large log.
      return connection.execute_batch(fmt::format("BEGIN;{}COMMIT;PRAGMA wal_checkpoint(TRUNCATE);", fill));
    });
    if (!filled) error = filled.error().message;
    state = std::make_shared<app::AppState>();
    // The deleter does nothing because the vault owns the database; an ordinary shared_ptr would
    // delete it a second time.
    state->db = std::shared_ptr<db::Database>(vault.database(), [](db::Database*) {});
  }
};

// The vault is built on the first call and shared by the benchmarks after that, so whatever one of
// them writes is seen by those that run later.
LogisticsVault& logistics_vault() {
  static LogisticsVault vault;
  return vault;
}

// Both ends of the ranges built from this are inclusive: days_ago(91) to days_ago(0) is 92 days,
// the full span of the filled orders, and days_ago(30) to days_ago(0) is 31 days, which takes in
// all the charges, the oldest being 29 days old.
std::string days_ago(int days) {
  const time::Now now = time::active_clock().now();
  return time::format_day(time::day_of(now.utc, now.local_offset) - std::chrono::days(days));
}

// The orders of each day's routes, kept as the orders are written.
const std::string routes_sql =
    "SELECT nm_id, warehouse, oblast_okrug_name, orders FROM order_route_days WHERE date >= ?1 AND date <= ?2 "
    "ORDER BY date, nm_id, warehouse, oblast_okrug_name";
// The LEFT JOIN keeps a charge whose order is not known, and the test for an empty srid stops
// blank ones from matching each other. An empty district is read as NULL, like a missing order.
// Cutting rr_dt to its first 10 characters keeps the last day whole: a value with a time of day
// would otherwise sort after the bare date in ?2 and drop out.
const std::string charges_sql =
    "SELECT f.srid, f.nm_id, f.office_name, f.delivery_rub, NULLIF(g.oblast_okrug_name, '') FROM financial_reports f "
    "LEFT JOIN orders_geo g ON f.srid <> '' AND g.srid = f.srid WHERE f.supplier_oper_name = 'Логистика' AND "
    "f.report_type = 1 AND substr(f.rr_dt, 1, 10) >= ?1 AND substr(f.rr_dt, 1, 10) <= ?2";

// Times the command against the bare reads of its rows.
void compare(benchmark::State& state, const std::string& sql, const std::vector<bench::BareParam>& texts, auto&& command) {
  LogisticsVault& vault = logistics_vault();
  if (!vault.error.empty()) return state.SkipWithError(vault.error.c_str());
  double command_seconds = 0;
  double bare_seconds = 0;
  // Only the time given to SetIterationTime counts, so the bare read can share the iteration
  // without adding to the reported time. This holds only for benchmarks registered with
  // UseManualTime.
  for (auto _ : state) {
    std::string failure;
    const double took = bench::seconds_of([&] {
      // The result lives inside the timed lambda, so freeing it is part of the command's time. The
      // error text is copied out because the benchmark can be skipped only after the timing ends.
      auto result = command(*vault.state);
      if (!result) failure = result.error();
      benchmark::DoNotOptimize(result);
    });
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    // The bare read follows its command in each iteration, so both see the same rows.
    bare_seconds += bench::seconds_of([&] { benchmark::DoNotOptimize(bench::bare_read(vault.vault.bare(), sql, texts)); });
    command_seconds += took;
    state.SetIterationTime(took);
  }
  state.counters["bare_ms"] = bare_seconds * 1000 / static_cast<double>(state.iterations());
  // This is the ratio of the summed times, not the mean of the ratios: commands of 20, 20 and 50
  // ms over bare reads of 10 ms each give 90 / 30 = 3.
  state.counters["command_over_bare"] = command_seconds / bare_seconds;
}

void BM_ComputeLocalizationIndexNow(benchmark::State& state) {
  compare(state, routes_sql, {days_ago(91), days_ago(0)}, [](app::AppState& app) {
    return compute_localization_index_now(app);
  });
}

std::vector<SimulationInput> fifty_lines() {
  std::vector<SimulationInput> lines;
  // The articles run from 1 to 1 + 49 * 17 = 834 without repeats, so they all exist while products
  // is at least 834.
  for (int i = 0; i < 50; ++i) lines.push_back({1 + i * 17, i % 2 == 0 ? "Коледино" : "Казань", 100});
  return lines;
}

void BM_SimulateLocalization(benchmark::State& state) {
  // The fifty lines are built inside the command and so counted in its time, unlike in the pure
  // variant, which builds them before its loop.
  compare(state, routes_sql, {days_ago(91), days_ago(0)}, [](app::AppState& app) {
    return simulate_localization(fifty_lines(), app);
  });
}

// Each run reads its period anew, as the first of the page's two reads does: the report kept for
// the heat map is dropped first.
void BM_GetMoneyOverview(benchmark::State& state) {
  compare(state, charges_sql, {days_ago(30), days_ago(0)}, [](app::AppState& app) {
    app.logistics_memos = new_logistics_memos();
    return get_money_overview(std::nullopt, app);
  });
}

void BM_GetRouteBreakdown(benchmark::State& state) {
  compare(state, routes_sql, {days_ago(30), days_ago(0)}, [](app::AppState& app) {
    return get_route_breakdown("ЦФО", "ЦФО", std::nullopt, app);
  });
}

// Manual time is needed for what goes through compare; without it the framework would time the
// whole loop body, bare read included. The fixed count of three keeps the framework from choosing
// its own.
BENCHMARK(BM_ComputeLocalizationIndexNow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SimulateLocalization)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetMoneyOverview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetRouteBreakdown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Sizes are summed into one row per article and office, capped at the largest unsigned 32-bit
// value by the two-argument MIN. Article 1 in the first office has the counts 0, 5 and 3 (i = 0,
// 100,000 and 200,000, each % 7): the zero is filtered out and the row holds 8.
const std::string office_stock_sql =
    "SELECT nm_id, office_name, MIN(SUM(stock_count_office), 4294967295) FROM stocks_sizes_offices "
    "WHERE date = (SELECT MAX(date) FROM stocks_sizes_offices) AND stock_count_office > 0 AND office_name <> '' "
    "GROUP BY nm_id, office_name HAVING SUM(stock_count_office) > 0";
// Here the size stays in the key, so the same article and office give two rows, S1 with 5 and S2
// with 3.
const std::string stock_cells_sql =
    "SELECT nm_id, product_name, size_name, office_name, SUM(stock_count_office) FROM stocks_sizes_offices "
    "WHERE date = (SELECT MAX(date) FROM stocks_sizes_offices) AND stock_count_office > 0 "
    "GROUP BY nm_id, product_name, size_name, office_name";

void BM_EvaluateStockoutsNow(benchmark::State& state) {
  // The SQL finds the latest date itself, so there are no parameters to bind.
  compare(state, office_stock_sql, {}, [](app::AppState& app) { return evaluate_stockouts_now(app, {}); });
}

// Each run computes the plan anew, the one kept from the run before dropped.
void BM_GetSupplyPlan(benchmark::State& state) {
  compare(state, routes_sql, {days_ago(60), days_ago(0)}, [](app::AppState& app) {
    app.logistics_memos = new_logistics_memos();
    return get_supply_plan(std::nullopt, app);
  });
}

void BM_GetWarehouseStockDistribution(benchmark::State& state) {
  compare(state, stock_cells_sql, {}, [](app::AppState& app) { return get_warehouse_stock_distribution(std::nullopt, app); });
}

BENCHMARK(BM_EvaluateStockoutsNow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetSupplyPlan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetWarehouseStockDistribution)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The rows the pure computations take, read once.
struct Inputs {
  WarehouseDistrictMap warehouses;
  analytics::OrderRoutes routes;
  analytics::LogisticsDeliveries deliveries;
  // inputs() leaves this empty, so the pure computations run without any classes.
  analytics::AbcClasses abc_classes;
  analytics::SkuNames names;
  std::string error;
};

const Inputs& inputs() {
  // The static makes the reads happen once, on the first call, outside the benchmarks' loops. A
  // failed read is remembered as well: later calls return the same error and do not try again.
  static const Inputs read = [] {
    Inputs inputs;
    LogisticsVault& vault = logistics_vault();
    if (!vault.error.empty()) {
      inputs.error = vault.error;
      return inputs;
    }
    db::Database& database = *vault.vault.database();
    auto warehouses = read_warehouse_district_map(database);
    auto routes = analytics::list_order_routes(database, days_ago(91), days_ago(0));
    auto deliveries = analytics::list_logistics_with_districts(database, days_ago(30), days_ago(0));
    auto names = analytics::list_known_sku_names(database);
    if (!warehouses || !routes || !deliveries || !names) {
      inputs.error = "reading the inputs failed";
      return inputs;
    }
    inputs.warehouses = std::move(*warehouses);
    inputs.routes = std::move(*routes);
    inputs.deliveries = std::move(*deliveries);
    inputs.names = std::move(*names);
    return inputs;
  }();
  return read;
}

void BM_ComputeLocalizationIndexPure(benchmark::State& state) {
  const Inputs& in = inputs();
  if (!in.error.empty()) return state.SkipWithError(in.error.c_str());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        compute_localization_index(in.routes.rows, {in.warehouses, in.abc_classes, in.names}, "", "", ""));
  }
  state.counters["orders"] = static_cast<double>(in.routes.rows.size());
}

void BM_SimulateLocalizationPure(benchmark::State& state) {
  const Inputs& in = inputs();
  if (!in.error.empty()) return state.SkipWithError(in.error.c_str());
  // Built before the loop, so that only the simulation is timed.
  const std::vector<SimulationInput> lines = fifty_lines();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        simulate_localization_impact(in.routes.rows, {in.warehouses, in.abc_classes, in.names}, lines, 60.0, 91));
  }
}

void BM_LogisticsOverspendPure(benchmark::State& state) {
  const Inputs& in = inputs();
  if (!in.error.empty()) return state.SkipWithError(in.error.c_str());
  for (auto _ : state) {
    // The baseline is computed anew in each iteration and counted, because the overspend is
    // measured against it and cannot be had without it.
    const LogisticsBaseline baseline = average_local_tariff(in.deliveries.rows, in.warehouses);
    benchmark::DoNotOptimize(
        compute_logistics_overspend(in.deliveries.rows, baseline, in.warehouses, "", "", baseline.source));
  }
  state.counters["deliveries"] = static_cast<double>(in.deliveries.rows.size());
}

void BM_BreakDownRoutePure(benchmark::State& state) {
  const Inputs& in = inputs();
  if (!in.error.empty()) return state.SkipWithError(in.error.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(break_down_route(in.routes.rows, in.warehouses, "ЦФО", "ЦФО", "", ""));
}

// These loops hold nothing but the computation, so the framework's own timing is enough.
BENCHMARK(BM_ComputeLocalizationIndexPure)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SimulateLocalizationPure)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LogisticsOverspendPure)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BreakDownRoutePure)->Unit(benchmark::kMillisecond)->Iterations(3);

// Answers of 1,000 SKUs with 3 sizes of 100 offices each, as the office run gathers them.
std::map<std::int64_t, market::StocksSizesData> office_answers() {
  std::map<std::int64_t, market::StocksSizesData> answers;
  // The articles are those of known_skus, 1 to 1,000, so each finds its name there.
  for (std::int64_t nm_id = 1; nm_id <= products; ++nm_id) {
    market::StocksSizesData& data = answers[nm_id];
    for (int size = 0; size < 3; ++size) {
      market::SizeData& sized = data.sizes.emplace_back();
      sized.name = fmt::format("S{}", size);
      sized.chrtID = size + 1;
      for (int office = 0; office < offices; ++office) {
        market::OfficeMetricsData& at = sized.offices.emplace_back();
        at.officeID = office + 1;
        at.officeName = fmt::format("Склад {}", office);
        // One office in seven or so gets a zero: article 1 has none in office index 6, as (1 + 6)
        // % 7 = 0.
        at.metrics.stockCount = (nm_id + office) % 7;
      }
    }
  }
  return answers;
}

std::vector<analytics::StockSizeOfficeRow> office_rows(const std::map<std::int64_t, market::StocksSizesData>& answers,
                                                       const analytics::SkuNames& names, const std::string& day) {
  std::vector<analytics::StockSizeOfficeRow> rows;
  // Flattening gives records of the market's shape; each is then turned into a row of the table,
  // with the product's name looked up and the given day set.
  for (const auto& record : market::flatten_sizes_offices(answers, {})) rows.push_back(to_stock_office_row(record, names, day));
  return rows;
}

void BM_OfficeRunFlatten(benchmark::State& state) {
  const auto answers = office_answers();
  const analytics::SkuNames names = inputs().names;
  const std::string day = days_ago(0);
  std::size_t rows = 0;
  for (auto _ : state) {
    // The rows are destroyed at the end of each iteration, so the time includes freeing them as
    // well as flattening and mapping.
    auto flat = office_rows(answers, names, day);
    rows = flat.size();
    benchmark::DoNotOptimize(flat);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// The same DELETE and INSERTs through the bare API on a writable handle, in one transaction.
void bare_replace(const std::filesystem::path& file, const std::string& day,
                  const std::vector<std::vector<sqlite::Param>>& rows) {
  sqlite3* bare = nullptr;
  sqlite3_open_v2(file.c_str(), &bare, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(bare, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* erase = nullptr;
  sqlite3_prepare_v2(bare, "DELETE FROM stocks_sizes_offices WHERE date = ?1", -1, &erase, nullptr);
  sqlite3_bind_text(erase, 1, day.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(erase);
  sqlite3_finalize(erase);
  // Columns and placeholders come from the record's field table, so parameter i of record_params
  // has to belong to field i. Two fields a and b would give "(a, b) VALUES (?1, ?2)".
  std::string insert = "INSERT INTO stocks_sizes_offices (";
  std::string values = ") VALUES (";
  const auto& table = analytics::StockSizeOfficeRow::json_table();
  for (std::size_t i = 0; i < table.fields().size(); ++i) {
    insert += fmt::format("{}{}", i ? ", " : "", table.fields()[i].key);
    values += fmt::format("{}?{}", i ? ", " : "", i + 1);
  }
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(bare, (insert + values + ")").c_str(), -1, &statement, nullptr);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      const int at = static_cast<int>(i) + 1;
      std::visit(
          [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // The branches are chosen at compile time, since each bind call accepts only its own
            // type. Whatever is not an integer, a real or a text is bound as NULL.
            // SQLITE_TRANSIENT makes SQLite copy the text.
            if constexpr (std::is_same_v<T, std::int64_t>) sqlite3_bind_int64(statement, at, value);
            else if constexpr (std::is_same_v<T, double>) sqlite3_bind_double(statement, at, value);
            else if constexpr (std::is_same_v<T, std::string_view>)
              sqlite3_bind_text(statement, at, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            else sqlite3_bind_null(statement, at);
          },
          row[i].value());
    }
    sqlite3_step(statement);
    // A stepped statement must be reset before it takes new bindings; the next row then overwrites
    // every parameter.
    sqlite3_reset(statement);
  }
  // The statement is finalized before the handle is closed, because sqlite3_close refuses while
  // one is still open.
  sqlite3_finalize(statement);
  sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(bare);
}

void BM_OfficeRunWrite(benchmark::State& state) {
  LogisticsVault& vault = logistics_vault();
  if (!vault.error.empty()) return state.SkipWithError(vault.error.c_str());
  const std::string day = days_ago(0);
  // Flattening and mapping happen here, before the loop, so only the writing is timed.
  const auto rows = office_rows(office_answers(), inputs().names, day);
  // Text parameters are views, so rows has to stay alive and unchanged as long as params is used.
  // Building them beforehand keeps this conversion out of the bare time.
  std::vector<std::vector<sqlite::Param>> params;
  for (const auto& row : rows) params.push_back(sqlite::record_params(row));
  double write_seconds = 0;
  double bare_seconds = 0;
  for (auto _ : state) {
    std::string failure;
    const double took = bench::seconds_of([&] {
      // Both writers delete the day's rows before inserting, so they take turns on the same table
      // without it growing from one iteration to the next.
      auto written = analytics::replace_stocks_sizes_offices(*vault.vault.database(), day, rows);
      if (!written) failure = written.error().message;
    });
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    bare_seconds += bench::seconds_of([&] { bare_replace(sqlite3_db_filename(vault.vault.bare(), "main"), day, params); });
    write_seconds += took;
    state.SetIterationTime(took);
  }
  state.counters["rows"] = static_cast<double>(rows.size());
  state.counters["bare_ms"] = bare_seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["write_over_bare"] = write_seconds / bare_seconds;
}

BENCHMARK(BM_OfficeRunFlatten)->Unit(benchmark::kMillisecond)->Iterations(3);
// This one replaces today's stock rows in the shared vault. Registered last, it runs after the
// stock benchmarks, which therefore read the rows of the fill.
BENCHMARK(BM_OfficeRunWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::logistics

// The macro defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();

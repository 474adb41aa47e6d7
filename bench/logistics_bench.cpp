// The logistics commands at scale: 1,000 SKUs shipped from 100 seeded warehouses, 300,000 orders over
// the 92 days ending today and 300,000 "Логистика" charges of the last 30 days, each with its order.
// The commands run end to end (reads included) against the bare SQLite reads of the same rows in the
// same run (`command_over_bare` is their time ratio); the pure computations run alone over rows read
// once beforehand.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/analytics/reads/logistics_queries.h"
#include "app/logistics/localization_commands.h"
#include "app/logistics/overspend.h"
#include "app/state/app_state.h"
#include "bench/support/generated_vault.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"

namespace quillon::logistics {
namespace {

constexpr int order_count = 300'000;
constexpr int charge_count = 300'000;
constexpr int products = 1000;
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
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {1} - 1)
INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, srid, supplier_oper_name, office_name, delivery_rub, report_type)
SELECT i + 1, date('{4}', '-' || (i % 30) || ' days'), 1 + i % {2}, 'o-' || i, 'Логистика',
       (SELECT office_name FROM office WHERE k = (i * 7) % {3}), 30 + i % 90, 1 FROM n;
)sql";

std::string local_today() {
  const time::Now now = time::active_clock().now();
  return time::format_day(time::day_of(now.utc, now.local_offset));
}

// The generated vault, migrated first so that the warehouse list is seeded.
struct LogisticsVault {
  bench::GeneratedVault vault{"logistics-bench", ""};
  std::shared_ptr<app::AppState> state;
  std::string error;

  LogisticsVault() {
    if (!vault.error().empty()) {
      error = vault.error();
      return;
    }
    const std::string fill =
        fmt::format(logistics_fill, order_count, charge_count, products, offices, local_today());
    auto filled = vault.database()->with_connection([&](sqlite::Connection& connection) {
      auto migrated = vault::run_migrations(connection, vault::CURRENT_SCHEMA_VERSION, "bench", "0.1.0");
      if (!migrated) return std::expected<void, sqlite::Error>(std::unexpected(sqlite::Error{{}, 0, migrated.error().message()}));
      return connection.execute_batch(fmt::format("BEGIN;{}COMMIT;PRAGMA wal_checkpoint(TRUNCATE);", fill));
    });
    if (!filled) error = filled.error().message;
    state = std::make_shared<app::AppState>();
    state->db = std::shared_ptr<db::Database>(vault.database(), [](db::Database*) {});
  }
};

LogisticsVault& logistics_vault() {
  static LogisticsVault vault;
  return vault;
}

// Every row of `sql` with the texts bound to ?1, ?2, …, each column read as its type.
std::size_t bare_read(sqlite3* bare, const std::string& sql, const std::vector<std::string>& texts) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(bare, sql.c_str(), -1, &statement, nullptr);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    sqlite3_bind_text(statement, static_cast<int>(i) + 1, texts[i].c_str(), -1, SQLITE_TRANSIENT);
  }
  std::size_t rows = 0;
  std::vector<std::string> kept;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    ++rows;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      if (sqlite3_column_type(statement, column) == SQLITE_TEXT) {
        kept.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
      } else {
        benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
      }
    }
  }
  sqlite3_finalize(statement);
  return rows;
}

std::string days_ago(int days) {
  const time::Now now = time::active_clock().now();
  return time::format_day(time::day_of(now.utc, now.local_offset) - std::chrono::days(days));
}

const std::string routes_sql =
    "SELECT nm_id, warehouse, oblast_okrug_name FROM orders_geo WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0 "
    "AND (country_name = 'Россия' OR country_name = '') ORDER BY id";
const std::string charges_sql =
    "SELECT f.srid, f.nm_id, f.office_name, f.delivery_rub, NULLIF(g.oblast_okrug_name, '') FROM financial_reports f "
    "LEFT JOIN orders_geo g ON f.srid <> '' AND g.srid = f.srid WHERE f.supplier_oper_name = 'Логистика' AND "
    "f.report_type = 1 AND substr(f.rr_dt, 1, 10) >= ?1 AND substr(f.rr_dt, 1, 10) <= ?2";

// Times the command against the bare reads of its rows.
void compare(benchmark::State& state, const std::string& sql, const std::vector<std::string>& texts, auto&& command) {
  LogisticsVault& vault = logistics_vault();
  if (!vault.error.empty()) return state.SkipWithError(vault.error.c_str());
  double command_seconds = 0;
  double bare_seconds = 0;
  for (auto _ : state) {
    std::string failure;
    const double took = bench::seconds_of([&] {
      auto result = command(*vault.state);
      if (!result) failure = result.error();
      benchmark::DoNotOptimize(result);
    });
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    bare_seconds += bench::seconds_of([&] { benchmark::DoNotOptimize(bare_read(vault.vault.bare(), sql, texts)); });
    command_seconds += took;
    state.SetIterationTime(took);
  }
  state.counters["bare_ms"] = bare_seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["command_over_bare"] = command_seconds / bare_seconds;
}

void BM_ComputeLocalizationIndexNow(benchmark::State& state) {
  compare(state, routes_sql, {days_ago(91), days_ago(0)}, [](app::AppState& app) {
    return compute_localization_index_now(app);
  });
}

std::vector<SimulationInput> fifty_lines() {
  std::vector<SimulationInput> lines;
  for (int i = 0; i < 50; ++i) lines.push_back({1 + i * 17, i % 2 == 0 ? "Коледино" : "Казань", 100});
  return lines;
}

void BM_SimulateLocalization(benchmark::State& state) {
  compare(state, routes_sql, {days_ago(91), days_ago(0)}, [](app::AppState& app) {
    return simulate_localization(fifty_lines(), app);
  });
}

void BM_GetMoneyOverview(benchmark::State& state) {
  compare(state, charges_sql, {days_ago(30), days_ago(0)}, [](app::AppState& app) {
    return get_money_overview(std::nullopt, app);
  });
}

void BM_GetRouteBreakdown(benchmark::State& state) {
  compare(state, routes_sql, {days_ago(30), days_ago(0)}, [](app::AppState& app) {
    return get_route_breakdown("ЦФО", "ЦФО", std::nullopt, app);
  });
}

BENCHMARK(BM_ComputeLocalizationIndexNow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SimulateLocalization)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetMoneyOverview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetRouteBreakdown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The rows the pure computations take, read once.
struct Inputs {
  WarehouseDistrictMap warehouses;
  std::vector<OrderRoute> routes;
  std::vector<LogisticsDelivery> deliveries;
  app::AbcClasses abc_classes;
  app::SkuNames names;
  std::string error;
};

const Inputs& inputs() {
  static const Inputs read = [] {
    Inputs inputs;
    LogisticsVault& vault = logistics_vault();
    if (!vault.error.empty()) {
      inputs.error = vault.error;
      return inputs;
    }
    db::Database& database = *vault.vault.database();
    auto warehouses = read_warehouse_district_map(database);
    auto routes = app::list_order_routes(database, days_ago(91), days_ago(0));
    auto deliveries = app::list_logistics_with_districts(database, days_ago(30), days_ago(0));
    auto names = app::list_known_sku_names(database);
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
        compute_localization_index(in.routes, {in.warehouses, in.abc_classes, in.names}, "", "", ""));
  }
  state.counters["orders"] = static_cast<double>(in.routes.size());
}

void BM_SimulateLocalizationPure(benchmark::State& state) {
  const Inputs& in = inputs();
  if (!in.error.empty()) return state.SkipWithError(in.error.c_str());
  const std::vector<SimulationInput> lines = fifty_lines();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        simulate_localization_impact(in.routes, {in.warehouses, in.abc_classes, in.names}, lines, 60.0, 91));
  }
}

void BM_LogisticsOverspendPure(benchmark::State& state) {
  const Inputs& in = inputs();
  if (!in.error.empty()) return state.SkipWithError(in.error.c_str());
  for (auto _ : state) {
    const LogisticsBaseline baseline = average_local_tariff(in.deliveries, in.warehouses);
    benchmark::DoNotOptimize(
        compute_logistics_overspend(in.deliveries, baseline, in.warehouses, "", "", baseline.source));
  }
  state.counters["deliveries"] = static_cast<double>(in.deliveries.size());
}

void BM_BreakDownRoutePure(benchmark::State& state) {
  const Inputs& in = inputs();
  if (!in.error.empty()) return state.SkipWithError(in.error.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(break_down_route(in.routes, in.warehouses, "ЦФО", "ЦФО", "", ""));
}

BENCHMARK(BM_ComputeLocalizationIndexPure)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SimulateLocalizationPure)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LogisticsOverspendPure)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BreakDownRoutePure)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::logistics

BENCHMARK_MAIN();

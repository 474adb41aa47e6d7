// The analytics reads at the scale of one year: the order patterns and the geography drill-down
// over 200,000 orders (in `orders` and `orders_geo`) and 500,000 realization lines, and the unit
// economics sums of 14 days over the generated metric table (1,000 SKUs, 10 keys, one year ending
// today). Each is timed against its own statements run through the bare SQLite API into plain
// structs in the same run; the counter `mapped_over_bare` is their time ratio, so index use (the
// bare time) and the mapping cost (the ratio) can be judged apart. The order patterns also give
// `by_hour_ms`, the bare time of the hour pattern's statement alone.

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/chrono.h>
#include <fmt/format.h>

#include "app/analytics/reads/geo_hierarchy.h"
#include "app/analytics/reads/order_patterns.h"
#include "app/analytics/reads/realtime_inputs.h"
#include "bench/support/generated_metrics.h"
#include "bench/support/generated_vault.h"

namespace quillon::app {
namespace {

constexpr int order_count = 200'000;
constexpr int finance_lines = 500'000;
constexpr int products = 1000;

// Orders and realization lines of 2024, spread over days, hours, products and geography.
constexpr std::string_view orders_fill = R"sql(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {0} - 1)
INSERT INTO orders (date, nm_id, product_name, quantity, total_price, warehouse, is_cancel)
SELECT date('2024-01-01', '+' || (i % 366) || ' days'), 1 + i % {2}, 'Товар', 1, 100 + i % 900,
       'Склад ' || (i % 40), CASE WHEN i % 20 = 0 THEN 1 ELSE 0 END FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {0} - 1)
INSERT INTO orders_geo (date, nm_id, srid, total_price, is_cancel, warehouse, country_name, oblast_okrug_name,
                        region_name)
SELECT date('2024-01-01', '+' || (i % 366) || ' days'), 1 + i % {2}, 'srid-' || i, 100 + i % 900,
       CASE WHEN i % 20 = 0 THEN 1 ELSE 0 END, 'Склад ' || (i % 40),
       CASE WHEN i % 10 = 0 THEN 'Казахстан' ELSE 'Россия' END, 'Округ ' || (i % 8), 'Регион ' || (i % 85) FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {1} - 1)
INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, doc_type_name, supplier_oper_name, order_dt,
                               retail_price_withdisc_rub, report_type)
SELECT i + 1, date('2024-01-01', '+' || (i % 366) || ' days'), 1 + i % {2},
       CASE i % 4 WHEN 0 THEN 'Возврат' WHEN 1 THEN '' ELSE 'Продажа' END,
       CASE i % 4 WHEN 1 THEN 'Логистика' ELSE 'Продажа' END,
       date('2024-01-01', '+' || (i % 366) || ' days') || 'T' || printf('%02d', i % 24) || ':15:00',
       100 + i % 900, 1 FROM n;
)sql";

bench::GeneratedVault& orders_vault() {
  static bench::GeneratedVault vault("analytics-reads-bench",
                                     fmt::format(orders_fill, order_count, finance_lines, products));
  return vault;
}

// One result row of a bare baseline: a text or integer key and the figures after it.
struct BareRow {
  std::string name;
  std::int64_t key = 0;
  std::vector<double> figures;
};

// Runs `sql` with the texts `texts` bound to ?1, ?2, ... and reads every column of every row.
std::vector<BareRow> bare_rows(sqlite3* bare, const std::string& sql, const std::vector<std::string>& texts) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(bare, sql.c_str(), -1, &statement, nullptr);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    sqlite3_bind_text(statement, static_cast<int>(i) + 1, texts[i].c_str(), -1, SQLITE_TRANSIENT);
  }
  std::vector<BareRow> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    BareRow row;
    if (sqlite3_column_type(statement, 0) == SQLITE_TEXT) {
      row.name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    } else {
      row.key = sqlite3_column_int64(statement, 0);
    }
    for (int column = 1; column < sqlite3_column_count(statement); ++column) {
      row.figures.push_back(sqlite3_column_double(statement, column));
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(statement);
  return rows;
}

// Times `mapped` (which returns false after skipping with an error) against the bare statements.
void compare(benchmark::State& state, sqlite3* bare, const std::vector<std::string>& statements,
             const std::vector<std::string>& texts, auto&& mapped) {
  double mapped_seconds = 0;
  double bare_seconds = 0;
  for (auto _ : state) {
    bool succeeded = true;
    const double mapped_time = bench::seconds_of([&] { succeeded = mapped(); });
    if (!succeeded) return;
    bare_seconds += bench::seconds_of([&] {
      for (const std::string& sql : statements) benchmark::DoNotOptimize(bare_rows(bare, sql, texts));
    });
    mapped_seconds += mapped_time;
    state.SetIterationTime(mapped_time);
  }
  state.counters["bare_ms"] = bare_seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["mapped_over_bare"] = mapped_seconds / bare_seconds;
}

// The period: 30 days (arg 30) or the whole year; the product: arg 0 for all.
struct Period {
  std::string from = "2024-01-01";
  std::string to;
  std::optional<std::int64_t> sku;
  std::vector<std::string> texts() const {
    if (!sku) return {from, to};
    return {from, to, std::to_string(*sku)};
  }
};

Period period_of(const benchmark::State& state) {
  return {"2024-01-01", state.range(0) == 30 ? "2024-01-30" : "2024-12-31",
          state.range(1) == 0 ? std::nullopt : std::optional<std::int64_t>(state.range(1))};
}

// One read of a period of the orders vault against its statements.
template <class Statements, class Read>
void time_period_read(benchmark::State& state, Statements statements_of, Read read) {
  bench::GeneratedVault& vault = orders_vault();
  if (!vault.error().empty()) return state.SkipWithError(vault.error().c_str());
  const Period period = period_of(state);
  const auto statements = statements_of(period.sku.has_value());
  compare(state, vault.bare(), {statements.begin(), statements.end()}, period.texts(), [&] {
    auto result = read(*vault.database(), period);
    if (!result) state.SkipWithError(result.error().message.c_str());
    return result.has_value();
  });
}

void BM_OrdersDtStats(benchmark::State& state) {
  time_period_read(state, analytics::orders_dt_stats_statements, [](db::Database& database, const Period& period) {
    return analytics::get_orders_dt_stats_query(database, period.from, period.to, period.sku);
  });
  // The hour pattern's statement on its own, the one that reads the realization lines.
  const Period period = period_of(state);
  const std::string by_hour = analytics::orders_dt_stats_statements(period.sku.has_value())[0];
  state.counters["by_hour_ms"] =
      bench::seconds_per_run([&] { benchmark::DoNotOptimize(bare_rows(orders_vault().bare(), by_hour, period.texts())); },
                             state.iterations()) *
      1000;
}

void BM_GeoHierarchy(benchmark::State& state) {
  time_period_read(
      state, [](bool of_one_product) { return std::array{analytics::geo_hierarchy_statement("region", false, of_one_product)}; },
      [](db::Database& database, const Period& period) {
        return analytics::query_geo_hierarchy(database, period.from, period.to, period.sku, "region", std::nullopt);
      });
}

// A month and the whole year of all products, and the year of one product.
void period_arguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"days", "product"})
      ->Args({30, 0})
      ->Args({366, 0})
      ->Args({366, 500})
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
}
BENCHMARK(BM_OrdersDtStats)->Apply(period_arguments);
BENCHMARK(BM_GeoHierarchy)->Apply(period_arguments);

// The generated metric table's year ends today, so that the window from date('now') holds rows.
bench::GeneratedVault& metric_vault() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  static bench::GeneratedVault vault(
      "analytics-reads-metrics",
      bench::metric_table_fill(
          {.days = 365, .skus = products, .first_day = fmt::format("{:%Y-%m-%d}", today - std::chrono::days(364))}));
  return vault;
}

void BM_UnitEconomicsBySku(benchmark::State& state) {
  bench::GeneratedVault& vault = metric_vault();
  if (!vault.error().empty()) return state.SkipWithError(vault.error().c_str());
  std::size_t rows = 0;
  compare(state, vault.bare(), {std::string(analytics::unit_economics_statement())}, {"14"}, [&] {
    auto sums = analytics::sum_unit_economics_by_sku(*vault.database(), 14);
    if (!sums) state.SkipWithError(sums.error().message.c_str());
    rows = sums ? sums->size() : 0;
    return sums.has_value();
  });
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_UnitEconomicsBySku)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::app

BENCHMARK_MAIN();

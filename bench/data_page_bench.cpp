// The data page's sort by product name over a year of a seller with 1,000 products
// (bench/support/seller_year_metrics.sql: about 4.2 million rows), for a week and for the year that
// end on the last stored day: the product names of the period (`names`), then the first and the
// last page of 50 rows ranked by the names (`first_page`, `last_page`), each read as the command
// does it, beside the single statement that ranks every row of the period through the bare SQLite
// API (`bare_ms`, `over_bare`). Run under `taskset -c 0,1`.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/analytics/reads/data_page/metric_rows.h"
#include "app/startup/metric_sums_start.h"
#include "bench/support/bare_read.h"
#include "bench/support/generated_vault.h"
#include "bench/support/seller_year.h"
#include "bench/support/timing.h"
#include "core/json/json.h"
#include "core/time/calendar_day.h"

namespace quillon::app {
namespace {

using namespace analytics;

struct SellerYear {
  std::optional<bench::GeneratedVault> vault;
  std::string error;
  std::string last_day;
};

std::string fill_without_sums() {
  auto fill = bench::seller_year_fill();
  if (!fill) return "SELECT RAISE(ABORT, 'no fill');";
  // The fill comes after the schema set-up, which marks the empty table's sums kept.
  return "DELETE FROM metric_sums_state;" + *fill;
}

SellerYear& seller_year() {
  static SellerYear year;
  static const bool made = [] {
    year.vault.emplace("data-page-bench", fill_without_sums());
    if (!year.vault->error().empty()) {
      year.error = year.vault->error();
      return true;
    }
    db::Database& database = *year.vault->database();
    if (const MetricSumsStart start = keep_metric_sums_at_start(database); start.error) year.error = *start.error;
    (void)database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      year.last_day = connection.query_one("SELECT max(date) FROM normalized_metrics", {}, sqlite::first_column<std::string>)
                          .value_or("");
      return {};
    });
    return true;
  }();
  (void)made;
  return year;
}

constexpr std::string_view bare_names_sql =
    "SELECT DISTINCT product_name FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 ORDER BY product_name "
    "LIMIT 10001";

std::string bare_page_sql(bool from_end) {
  const char* direction = from_end ? "DESC" : "ASC";
  return fmt::format(
      "WITH r0(value, rank) AS MATERIALIZED (SELECT value, CAST(key AS INTEGER) FROM json_each(?3)) "
      "SELECT m.date, m.product_id, m.product_name, m.metric, m.value, m.unit, m.source FROM normalized_metrics m "
      "LEFT JOIN r0 ON r0.value = m.product_name WHERE m.date >= ?1 AND m.date <= ?2 "
      "ORDER BY COALESCE(r0.rank, 2147483647) {0}, m.date {0}, m.product_id {0}, m.metric {0} LIMIT 50",
      direction);
}

enum class Step { names, first_page, last_page };

// Arg 0: the step; arg 1: the period's days.
void BM_SortByProductName(benchmark::State& state) {
  SellerYear& year = seller_year();
  if (!year.error.empty()) return state.SkipWithError(year.error.c_str());
  const auto step = static_cast<Step>(state.range(0));
  const std::string to = year.last_day;
  const std::string from = time::format_day(*time::parse_day(to) - std::chrono::days{state.range(1) - 1});
  db::Database& database = *year.vault->database();
  DataRowsQuery query{from, to, "", {}, {{"product_name", "asc", {}}}};
  (void)database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto names = read_metric_column_values(connection, from, to, "product_name");
    if (names) query.sort[0].order = names->values;
    return {};
  });
  const std::string order = json::write(query.sort[0].order).value_or("[]");
  std::size_t rows = 0;
  double seconds = 0;
  for (auto _ : state) {
    const double taken = bench::seconds_of([&] {
      (void)database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
        if (step == Step::names) {
          auto names = read_metric_column_values(connection, from, to, "product_name");
          rows = names ? names->values.size() : 0;
        } else {
          const PageStart start = step == Step::first_page ? PageStart::first : PageStart::last;
          auto page = read_metric_rows_page(connection, query, start, nullptr, 50);
          rows = page ? page->size() : 0;
        }
        return {};
      });
    });
    seconds += taken;
    state.SetIterationTime(taken);
  }
  if (rows == 0) return state.SkipWithError("the read gave no rows");
  const double bare_seconds = bench::seconds_of([&] {
    if (step == Step::names) {
      benchmark::DoNotOptimize(bench::bare_read(year.vault->bare(), bare_names_sql, {from, to}));
    } else {
      benchmark::DoNotOptimize(bench::bare_read(year.vault->bare(), bare_page_sql(step == Step::last_page), {from, to, order}));
    }
  });
  const double mean = seconds / static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["ms"] = mean * 1e3;
  state.counters["bare_ms"] = bare_seconds * 1e3;
  state.counters["over_bare"] = mean / bare_seconds;
}
BENCHMARK(BM_SortByProductName)
    ->ArgNames({"step", "days"})
    ->ArgsProduct({{0, 1, 2}, {7, 365}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace quillon::app

BENCHMARK_MAIN();

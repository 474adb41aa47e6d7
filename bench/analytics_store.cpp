// The analytics store's metric table at the scale of one year of 1,000 SKUs with 10 metric keys
// (3.65 million rows, made once per run in a temporary vault): the period listings, each timed
// against the same SELECT read through the bare SQLite API into the same struct (the counter
// `mapped_over_bare` is their time ratio; about 1.5 at most is the aim), the SKU list, the date
// range, and the upsert of one day's 10,000 rows. A listing of one product is also set beside the
// bare read of its rows by their ids (`mapped_over_bare_by_id`, aim at most 1.5).

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/analytics/store/normalized_metrics.h"
#include "bench/support/bare_metric_rows.h"
#include "bench/support/bare_read.h"
#include "bench/support/generated_metrics.h"
#include "bench/support/generated_vault.h"

namespace quillon::app {
namespace {

constexpr int skus = 1000;

// The vault of the whole run, filled on first use.
bench::GeneratedVault& metric_vault() {
  static bench::GeneratedVault vault(
      "analytics-store-bench", bench::metric_table_fill({.days = 365, .skus = skus, .first_day = "2024-01-01"}));
  return vault;
}

// The ids of one product's rows of a period, found before anything is timed, and the bare read of
// one row by its id, all columns: reading those rows by their ids is what a listing of them costs
// at the least, whatever the size of the table.
std::vector<std::int64_t> one_product_ids(bench::GeneratedVault& vault, const std::string& from,
                                          const std::string& to, std::int64_t product) {
  return bench::bare_keys(vault.bare(),
                          "SELECT id FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 AND product_id = ?3",
                          {from, to, product});
}
constexpr std::string_view metric_by_id_sql =
    "SELECT date, product_id, product_name, metric, value, unit, source FROM normalized_metrics WHERE id = ?1";

// Arguments: the number of days listed (from 2024-01-01) and the product (0: all products).
void BM_ListNormalizedMetrics(benchmark::State& state) {
  bench::GeneratedVault& vault = metric_vault();
  if (!vault.error().empty()) return state.SkipWithError(vault.error().c_str());
  const std::string from = "2024-01-01";
  const std::string to = state.range(0) == 30 ? "2024-01-30" : "2024-12-31";
  const std::optional<std::int64_t> product =
      state.range(1) == 0 ? std::nullopt : std::optional<std::int64_t>(state.range(1));
  const std::vector<std::int64_t> ids =
      product ? one_product_ids(vault, from, to, *product) : std::vector<std::int64_t>();
  // One product's rows are few: a first read from cold pages would be most of what is timed.
  if (product) {
    (void)analytics::list_normalized_metrics(*vault.database(), from, to, product);
    benchmark::DoNotOptimize(bench::bare_metric_rows(vault.bare(), from, to, product));
    benchmark::DoNotOptimize(bench::bare_read_each(vault.bare(), metric_by_id_sql, ids));
  }
  double mapped_seconds = 0;
  double bare_seconds = 0;
  double by_id_seconds = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    const double mapped = bench::seconds_of([&] {
      auto listed = analytics::list_normalized_metrics(*vault.database(), from, to, product);
      if (!listed) return state.SkipWithError(listed.error().message.c_str());
      rows = listed->size();
    });
    bare_seconds += bench::seconds_of(
        [&] { benchmark::DoNotOptimize(bench::bare_metric_rows(vault.bare(), from, to, product)); });
    if (product) {
      by_id_seconds += bench::seconds_of(
          [&] { benchmark::DoNotOptimize(bench::bare_read_each(vault.bare(), metric_by_id_sql, ids)); });
    }
    mapped_seconds += mapped;
    state.SetIterationTime(mapped);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["mapped_rows_per_s"] = static_cast<double>(rows) * iterations / mapped_seconds;
  state.counters["bare_rows_per_s"] = static_cast<double>(rows) * iterations / bare_seconds;
  state.counters["mapped_over_bare"] = mapped_seconds / bare_seconds;
  if (product) {
    state.counters["bare_by_id_ms"] = by_id_seconds / iterations * 1e3;
    state.counters["mapped_over_bare_by_id"] = mapped_seconds / by_id_seconds;
  }
}
BENCHMARK(BM_ListNormalizedMetrics)
    ->ArgNames({"days", "product"})
    ->Args({30, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ListNormalizedMetrics)
    ->ArgNames({"days", "product"})
    ->Args({30, 500})
    ->Args({365, 500})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
// The whole year, once: it takes seconds.
BENCHMARK(BM_ListNormalizedMetrics)
    ->ArgNames({"days", "product"})
    ->Args({365, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ListDashboardSkus(benchmark::State& state) {
  bench::GeneratedVault& vault = metric_vault();
  if (!vault.error().empty()) return state.SkipWithError(vault.error().c_str());
  std::size_t rows = 0;
  for (auto _ : state) {
    auto listed = analytics::list_dashboard_skus(*vault.database());
    if (!listed) return state.SkipWithError(listed.error().message.c_str());
    rows = listed->size();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows));
}
BENCHMARK(BM_ListDashboardSkus)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MetricsDateRange(benchmark::State& state) {
  bench::GeneratedVault& vault = metric_vault();
  if (!vault.error().empty()) return state.SkipWithError(vault.error().c_str());
  for (auto _ : state) {
    auto range = analytics::get_metrics_date_range(*vault.database());
    if (!range) return state.SkipWithError(range.error().message.c_str());
    benchmark::DoNotOptimize(range);
  }
}
BENCHMARK(BM_MetricsDateRange)->Unit(benchmark::kMicrosecond)->Iterations(10);

// One day's rows, each its own write as the upsert does; the day is new in the first round and
// replaced in the later ones.
void BM_InsertOneDay(benchmark::State& state) {
  bench::GeneratedVault& vault = metric_vault();
  if (!vault.error().empty()) return state.SkipWithError(vault.error().c_str());
  std::vector<market::NormalizedMetricRow> rows;
  for (int sku = 1; sku <= skus; ++sku) {
    for (std::string_view key : bench::metric_keys) {
      rows.push_back(market::NormalizedMetricRow{"2025-01-01", sku, fmt::format("Товар {}", sku), std::string(key), 1.5,
                                                 "руб", "api"});
    }
  }
  for (auto _ : state) {
    if (auto written = analytics::insert_normalized_metric(*vault.database(), rows); !written) {
      return state.SkipWithError(written.error().message.c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_InsertOneDay)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace quillon::app

BENCHMARK_MAIN();

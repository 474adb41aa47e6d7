// The dashboard load of 1,000 SKUs as the profit-and-loss materialisation leaves the metric table:
// 30,000 day × SKU records over 2024 (about 30 days with sales a SKU), 30 metric keys each, 900,000
// rows. One month (75,000 rows) is loaded as the command does it, its answer written as JSON, and
// timed against the bare SELECT of the same rows in the same run (`over_bare`). `reads_ms` and
// `json_ms` split the command's time between its reads and the JSON. The whole year is past the
// load's bound: its refusal is timed (`reads_ms`) with the process's resident size after it
// (`resident_mib`, and its growth over the refusal `resident_growth_mib`). March to May comes near
// the bound, with the process's peak resident size after it (`peak_resident_mib`).

#include <algorithm>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/analytics/dashboard_load.h"
#include "bench/support/bare_read.h"
#include "bench/support/generated_metrics.h"
#include "bench/support/generated_vault.h"
#include "bench/support/process_status.h"
#include "core/json/json.h"

namespace quillon::app {
namespace {

constexpr int products = 1000;
constexpr int records = 30'000;

constexpr std::string_view pnl_keys[] = {
    "валовая_прибыль_руб", "возвраты_руб", "возвраты_шт", "возмещение_логистики_руб", "возмещение_пвз_руб",
    "вознаграждение_вв_руб", "выкупы_руб", "выкупы_шт", "заказы_руб", "затраты_рекламу_руб", "к_оплате_руб",
    "комиссия_факт_руб", "компенсации_руб", "логистика_обратная_руб", "логистика_общая_руб", "логистика_прямая_руб",
    "налог_руб", "ндс_вв_руб", "прибыль_на_единицу_руб", "приёмка_детализация_руб", "приёмка_руб",
    "прочие_удержания_руб", "себестоимость_товара_руб", "спп_руб", "удержания_руб", "хранение_детализация_руб",
    "хранение_руб", "чистая_прибыль_руб", "штрафы_руб", "эквайринг_руб"};

// Record r: product 1 + r % 1000 on a day of the r / 1000-th twelve-day window of 2024, so that no
// product has two records on one day.
std::string pnl_metric_fill() {
  return fmt::format(
      "WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i < {0} - 1), k AS ({2}) "
      "INSERT INTO normalized_metrics (date, product_id, product_name, metric, value, unit, source) "
      "SELECT date('2024-01-01', '+' || (r.i / {1} * 12 % 366 + r.i % 12) || ' days'), 1 + r.i % {1}, "
      "'Товар ' || (1 + r.i % {1}), k.metric, (r.i * 37 % 100000) / 100.0, "
      "CASE WHEN k.metric LIKE '%_шт' THEN 'шт' ELSE 'руб' END, 'fin_report' FROM r, k;",
      records, products, bench::metric_key_rows(pnl_keys));
}

bench::GeneratedVault& metric_vault() {
  static bench::GeneratedVault vault("dashboard-load-bench", pnl_metric_fill());
  return vault;
}

constexpr std::string_view bare_period_sql =
    "SELECT date, product_id, product_name, metric, value, unit, source FROM normalized_metrics "
    "WHERE date >= ?1 AND date <= ?2 ORDER BY date, product_id, metric";

// Arg 0: June; arg 1: the whole year; arg 2: March to May, near the bound.
void BM_DashboardLoad(benchmark::State& state) {
  bench::GeneratedVault& vault = metric_vault();
  if (!vault.error().empty()) return state.SkipWithError(vault.error().c_str());
  const bool year = state.range(0) == 1;
  const bool quarter = state.range(0) == 2;
  const std::string from = year ? "2024-01-01" : quarter ? "2024-03-01" : "2024-06-01";
  const std::string to = year ? "2024-12-31" : quarter ? "2024-05-31" : "2024-06-30";
  AppState app_state;
  app_state.db = vault.shared_database();
  const webview::AppHandle app;
  std::size_t rows = 0;
  std::size_t answer_bytes = 0;
  double reads_seconds = 0;
  double json_seconds = 0;
  double bare_seconds = 0;
  double resident_growth = 0;
  for (auto _ : state) {
    std::expected<analytics::DashboardData, std::string> data;
    const double resident_before = bench::status_mib("VmRSS");
    reads_seconds +=
        bench::seconds_of([&] { data = analytics::load_dashboard_data(from, to, std::nullopt, app_state, app); });
    if (year) {
      if (data) return state.SkipWithError("the year was loaded past the bound");
      if (data.error() != analytics::too_many_rows_text(analytics::dashboard_rows_bound)) {
        return state.SkipWithError(data.error().c_str());
      }
      resident_growth = std::max(resident_growth, bench::status_mib("VmRSS") - resident_before);
      continue;
    }
    if (!data) return state.SkipWithError(data.error().c_str());
    json_seconds += bench::seconds_of([&] {
      // What the command's reply sends.
      auto answer = json::write(*data);
      answer_bytes = answer ? answer->size() : 0;
    });
    rows = data->normalized_metrics.size();
    bare_seconds += bench::seconds_of(
        [&] { benchmark::DoNotOptimize(bench::bare_read(vault.bare(), bare_period_sql, {from, to})); });
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["reads_ms"] = reads_seconds * 1000 / iterations;
  state.counters["resident_mib"] = bench::status_mib("VmRSS");
  if (year) {
    state.counters["resident_growth_mib"] = resident_growth;
    return;
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_resident_mib"] = bench::status_mib("VmHWM");
  state.counters["answer_mb"] = static_cast<double>(answer_bytes) / (1024 * 1024);
  state.counters["json_ms"] = json_seconds * 1000 / iterations;
  state.counters["bare_ms"] = bare_seconds * 1000 / iterations;
  state.counters["over_bare"] = (reads_seconds + json_seconds) / bare_seconds;
}
BENCHMARK(BM_DashboardLoad)->ArgName("year")->Arg(0)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashboardLoad)->ArgName("year")->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashboardLoad)->ArgName("year")->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon::app

BENCHMARK_MAIN();

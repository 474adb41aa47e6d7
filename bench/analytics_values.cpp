// The funnel values at their latest fetch (`list_latest_analytics`, what `get_analytics` answers)
// over 30 days of 300 SKUs: each day and product fetched with the funnel's 14 metrics in its three
// periods and the stock report's three metrics under their own period a day later (405,000 rows).
// Each listing of 30 and of 7 days is timed against its own statement run through the bare SQLite
// API in the same run: `mapped_over_bare` is their time ratio, the cost of the mapping into records.

#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/analytics/store/analytics_values.h"
#include "bench/support/bare_read.h"
#include "bench/support/generated_vault.h"

namespace quillon::app {
namespace {

constexpr int days = 30;
constexpr int skus = 300;

std::string analytics_fill() {
  return fmt::format(
      "WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < {0} - 1), "
      "s(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM s WHERE id < {1}), "
      "m(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM m WHERE k < 13), "
      "p(period) AS (VALUES ('selected'), ('past'), ('comparison')), "
      "stock(metric) AS (VALUES ('StocksMp'), ('OrderCount'), ('BuyoutCount')) "
      "INSERT INTO analytics (date, business_date, nm_id, brand, vendor_code, subject_name, subject_id, period, metric, "
      "value) "
      "SELECT date('2024-05-01', '+' || d.i || ' days'), date('2024-05-01', '+' || d.i || ' days'), s.id, 'B', "
      "'V' || s.id, 'S', 7, p.period, "
      "CASE m.k WHEN 0 THEN 'OrderCount' WHEN 1 THEN 'BuyoutCount' WHEN 2 THEN 'OpenCount' ELSE 'Metric' || m.k END, "
      "(d.i * 31 + s.id + m.k) % 100 FROM d, s, m, p "
      "UNION ALL "
      "SELECT date('2024-05-02', '+' || d.i || ' days'), date('2024-05-01', '+' || d.i || ' days'), s.id, 'B', '', "
      "'', 0, 'stocks', stock.metric, 100 FROM d, s, stock;",
      days, skus);
}

bench::GeneratedVault& vault() {
  static bench::GeneratedVault generated("analytics-values", analytics_fill());
  return generated;
}

// Argument: the days listed (up to 2024-05-30).
void BM_ListLatestAnalytics(benchmark::State& state) {
  bench::GeneratedVault& generated = vault();
  if (!generated.error().empty()) return state.SkipWithError(generated.error().c_str());
  const std::string from = state.range(0) == 30 ? "2024-05-01" : "2024-05-24";
  const std::string to = "2024-05-30";
  std::size_t rows = 0;
  std::size_t bare_rows = 0;
  const bench::LoopTimes times = bench::time_loop_against(
      state,
      [&] {
        auto listed = analytics::list_latest_analytics(*generated.database(), from, to);
        if (!listed) return state.SkipWithError(listed.error().message.c_str());
        rows = listed->size();
      },
      [&] {
        bare_rows = bench::bare_read(generated.bare(), analytics::latest_analytics_statement(), {from, to});
      });
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["bare_rows"] = static_cast<double>(bare_rows);
  state.counters["ms"] = times.seconds * 1e3;
  state.counters["bare_ms"] = times.baseline_seconds * 1e3;
  state.counters["mapped_over_bare"] = times.ratio();
}
BENCHMARK(BM_ListLatestAnalytics)->ArgName("days")->Arg(30)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::app

BENCHMARK_MAIN();

// The profit-and-loss materialisation over one year of generated realization lines for 1,000 SKUs
// (about 30,000 day × SKU records, 900,000 metric rows written), timed against the same metrics
// computed and written through the bare SQLite API in plain loops in the same run; `over_bare` is the
// time ratio. The dashboard load of the table it leaves has its own benchmark, dashboard_load_bench.

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/analytics/pnl/pnl_metrics.h"
#include "bench/support/bare_pnl.h"
#include "bench/support/bare_read.h"
#include "bench/support/generated_vault.h"
#include "bench/support/heap/heap_counter.h"
#include "core/console.h"

namespace quillon::app {
namespace {

constexpr int products = 1000;
constexpr int records = 30'000;

// Per record a sale and a logistics line; records spread over 2024 so that each product has about
// 30 days with sales. Cost prices and advertising for every product.
constexpr std::string_view report_fill = R"sql(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {0} * 2 - 1)
INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, subject_name, doc_type_name, supplier_oper_name,
                               bonus_type_name, quantity, retail_price_withdisc_rub, retail_amount, ppvz_for_pay,
                               delivery_rub, report_type)
SELECT i + 1, date('2024-01-01', '+' || ((i / 2) / {1} * 12 % 366 + (i / 2) % 12) || ' days') || 'T10:00:00',
       1 + (i / 2) % {1}, 'Товар',
       CASE i % 2 WHEN 0 THEN 'Продажа' ELSE '' END, CASE i % 2 WHEN 0 THEN 'Продажа' ELSE 'Логистика' END,
       CASE i % 2 WHEN 0 THEN '' ELSE 'К клиенту при продаже' END,
       CASE i % 2 WHEN 0 THEN 1 ELSE 0 END, CASE i % 2 WHEN 0 THEN 1000 ELSE 0 END,
       CASE i % 2 WHEN 0 THEN 900 ELSE 0 END, CASE i % 2 WHEN 0 THEN 800 ELSE 0 END,
       CASE i % 2 WHEN 0 THEN 0 ELSE 60 END, 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {1})
INSERT INTO product_attributes (nm_id, attribute_key, value, date) SELECT i, 'cost_price', 300, '' FROM n;
INSERT INTO global_constants (key, value) VALUES ('tax_mode', 0), ('Налог', 6);
)sql";

// A sum over every "fin_report" row that any differing value, key or count changes.
double fin_report_checksum(sqlite3* bare) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(bare,
                     "SELECT total(value * (1 + product_id % 7) * length(metric) * (1 + length(product_name))) + "
                     "count(*) FROM normalized_metrics WHERE source = 'fin_report'",
                     -1, &statement, nullptr);
  const double sum = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_double(statement, 0) : 0;
  sqlite3_finalize(statement);
  return sum;
}

bench::GeneratedVault& pnl_vault() {
  static bench::GeneratedVault vault("pnl-bench", fmt::format(report_fill, records, products));
  return vault;
}

void BM_MaterializePnlYear(benchmark::State& state) {
  auto& vault = pnl_vault();
  if (!vault.database()) return state.SkipWithError(vault.error().c_str());
  std::size_t written = 0;
  std::size_t bare_written = 0;
  double seconds = 0;
  double bare_seconds = 0;
  bool same_rows = true;
  std::size_t heap_peak = 0;  // the materialisation's own, above what was live before it
  for (auto _ : state) {
    const console::Capture quiet;
    const std::size_t heap_before = bench::start_heap_peak();
    seconds += bench::seconds_of([&] {
      auto result = materialize_pnl_metrics(*vault.database(), "2024-01-01", "2024-12-31");
      if (!result) state.SkipWithError(result.error().message.c_str());
      written = result.value_or(0);
    });
    heap_peak = std::max(heap_peak, bench::peak_heap_bytes() - heap_before);
    state.PauseTiming();
    const double checksum = fin_report_checksum(vault.bare());
    state.ResumeTiming();
    bare_seconds +=
        bench::seconds_of([&] { bare_written = bench::bare_pnl_materialize(vault.database_path(), "2024-01-01", "2024-12-31"); });
    same_rows = same_rows && fin_report_checksum(vault.bare()) == checksum;
  }
  state.counters["metric_rows"] = static_cast<double>(written);
  state.counters["bare_rows"] = static_cast<double>(bare_written);
  state.counters["same_rows"] = same_rows ? 1 : 0;
  state.counters["heap_peak_mb"] = static_cast<double>(heap_peak) / (1024.0 * 1024.0);
  state.counters["over_bare"] = bare_seconds > 0 ? seconds / bare_seconds : 0;
}
BENCHMARK(BM_MaterializePnlYear)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon::app

BENCHMARK_MAIN();

// The profit-and-loss materialisation over one year of generated realization lines for 1,000 SKUs
// (bench/support/pnl_year.h: about 30,000 day × SKU records, 900,000 metric rows written), timed
// against the same metrics computed and written through the bare SQLite API in plain loops in the
// same run; `over_bare` is the time ratio. The dashboard load of the table it leaves has its own benchmark, dashboard_load_bench.

#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>

#include "app/analytics/pnl/pnl_metrics.h"
#include "bench/support/bare_pnl.h"
#include "bench/support/bare_read.h"
#include "bench/support/generated_vault.h"
#include "bench/support/heap/heap_counter.h"
#include "bench/support/pnl_year.h"
#include "core/console.h"

namespace quillon::app {
namespace {

bench::GeneratedVault& pnl_vault() {
  static bench::GeneratedVault vault("pnl-bench", bench::pnl_year_fill());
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
      auto result = analytics::materialize_pnl_metrics(*vault.database(), "2024-01-01", "2024-12-31");
      if (!result) state.SkipWithError(result.error().message.c_str());
      written = result.value_or(0);
    });
    heap_peak = std::max(heap_peak, bench::peak_heap_bytes() - heap_before);
    state.PauseTiming();
    const double checksum = bench::fin_report_checksum(vault.bare());
    state.ResumeTiming();
    bare_seconds +=
        bench::seconds_of([&] { bare_written = bench::bare_pnl_materialize(vault.database_path(), "2024-01-01", "2024-12-31"); });
    same_rows = same_rows && bench::fin_report_checksum(vault.bare()) == checksum;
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

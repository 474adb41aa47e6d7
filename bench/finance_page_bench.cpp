// One full finance page as the paging routine handles it: 100 000 camel-case rows read and
// converted into snake-case rows, with the time and the peak of live heap bytes. The body text and
// the camel-case rows are gone once the page is converted: "kept" counts only the converted rows.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/heap/heap_counter.h"
#include "market/records/finance/detail_report_item_v1.h"
#include "market/wb/finance/finance_report.h"
#include "tests/market/records/distinct_values.h"

namespace quillon::market {
namespace {

constexpr std::size_t page_rows = 100'000;
constexpr double mebibyte = 1024.0 * 1024.0;

std::string full_page() {
  const std::string row = testing::distinct_row(WBDetailReportItemV1::json_table()).keyed;
  std::string text = "[";
  text.reserve(page_rows * (row.size() + 1) + 2);
  for (std::size_t i = 0; i < page_rows; ++i) {
    if (i > 0) text += ',';
    text += row;
  }
  return text + "]";
}

void read_and_convert_full_page(benchmark::State& state) {
  const std::string page = full_page();
  double peak_above_body = 0;
  double kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t baseline = quillon::bench::live_heap_bytes();
    auto body = std::make_unique<std::string>(page);
    const std::size_t before = quillon::bench::start_heap_peak();
    state.ResumeTiming();

    auto converted = read_finance_page(*body);
    body.reset();  // the routine drops the answer's text once its page is converted

    state.PauseTiming();
    peak_above_body = static_cast<double>(quillon::bench::peak_heap_bytes() - before) / mebibyte;
    kept = static_cast<double>(quillon::bench::live_heap_bytes() - baseline) / mebibyte;
    benchmark::DoNotOptimize(converted);
    converted = {};
    state.ResumeTiming();
  }
  state.counters["body_MiB"] = static_cast<double>(page.size()) / mebibyte;
  state.counters["peak_above_body_MiB"] = peak_above_body;
  state.counters["kept_MiB"] = kept;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * page_rows));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(read_and_convert_full_page)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::market

BENCHMARK_MAIN();

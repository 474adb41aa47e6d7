// One full finance page as the paging routine handles it: 100 000 camel-case rows checked whole,
// then read again and converted into snake-case rows a batch at a time, with the time and the peak
// of live heap bytes above the body. Only the body and one batch live at once.

#include <memory>
#include <span>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/heap/heap_counter.h"
#include "market/records/finance/detail_report_item_v1.h"
#include "market/wb/finance/finance_page_reader.h"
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
  for (auto _ : state) {
    state.PauseTiming();
    const auto body = std::make_unique<std::string>(page);
    const std::size_t before = quillon::bench::start_heap_peak();
    state.ResumeTiming();

    const auto checked = check_finance_page(*body);
    if (!checked || checked->rows != page_rows) {
      state.SkipWithError("the page did not read");
      break;
    }
    read_checked_finance_page(*body, finance_batch_rows,
                              [](std::span<const WBDetailReportItem> rows) { benchmark::DoNotOptimize(rows.data()); });

    state.PauseTiming();
    peak_above_body = static_cast<double>(quillon::bench::peak_heap_bytes() - before) / mebibyte;
    state.ResumeTiming();
  }
  state.counters["body_MiB"] = static_cast<double>(page.size()) / mebibyte;
  state.counters["peak_above_body_MiB"] = peak_above_body;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * page_rows));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(read_and_convert_full_page)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::market

BENCHMARK_MAIN();

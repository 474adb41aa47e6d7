// The road of a finance page: read a camel-case page, convert it, write it as the stored
// "wb_financial" text, read that back, and turn it into finance-table rows. Pages hold up to
// 100 000 rows; these hold 10 000 rows with every field set.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/analytics/financial_report_row.h"
#include "market/records/finance/detail_report_item.h"
#include "market/records/finance/detail_report_item_v1.h"
#include "market/records/finance/v1_conversion.h"
#include "tests/market/records/distinct_values.h"

namespace quillon::market {
namespace {

// Both the page text and the item rate are derived from this count, so changing it keeps the two
// in step.
constexpr std::size_t page_rows = 10'000;

// Built on the first call and kept for the whole run. One row's text is repeated 10 000 times with
// 9 999 commas between the brackets, so the rows are identical. Benchmarks call this before their
// loop to keep the building out of the timing.
const std::string& camel_page() {
  static const std::string page = [] {
    const std::string row = testing::distinct_row(WBDetailReportItemV1::json_table()).keyed;
    std::string text = "[";
    for (std::size_t i = 0; i < page_rows; ++i) {
      if (i > 0) text += ',';
      text += row;
    }
    return text + "]";
  }();
  return page;
}

// Nothing is cached here: each call parses and converts the whole page again, so callers keep the
// result in a local before their loop starts.
std::vector<WBDetailReportItem> converted_page() {
  return v1_page_to_detail_report_items(read_wb_detail_report_item_v1_list(camel_page()).value());
}

const std::string& snake_list() {
  static const std::string list = [] {
    std::string text;
    write_wb_detail_report_items(converted_page(), text);
    return text;
  }();
  return list;
}

// Call this after the loop, when iterations() holds the full count. `bytes` is the text size of
// one iteration; a benchmark that handles no text passes 0, and only its item rate means
// something.
void count(benchmark::State& state, std::size_t bytes) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * page_rows));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void read_camel_page(benchmark::State& state) {
  const std::string& page = camel_page();
  for (auto _ : state) benchmark::DoNotOptimize(read_wb_detail_report_item_v1_list(page));
  count(state, page.size());
}
BENCHMARK(read_camel_page)->Unit(benchmark::kMillisecond);

void convert_page(benchmark::State& state) {
  const auto page = read_wb_detail_report_item_v1_list(camel_page()).value();
  for (auto _ : state) {
    // The conversion takes its page by move, so each iteration needs a fresh copy, made while the
    // timer is stopped. What remains of the copy and the converted rows are destroyed with the
    // timer running.
    state.PauseTiming();
    auto copy = page;
    state.ResumeTiming();
    benchmark::DoNotOptimize(v1_page_to_detail_report_items(std::move(copy)));
  }
  count(state, 0);
}
BENCHMARK(convert_page)->Unit(benchmark::kMillisecond);

void write_snake_list(benchmark::State& state) {
  const auto rows = converted_page();
  const std::size_t bytes = snake_list().size();
  for (auto _ : state) {
    // A new string each time, so the cost of growing it to full size is part of the measurement.
    std::string text;
    write_wb_detail_report_items(rows, text);
    benchmark::DoNotOptimize(text);
  }
  count(state, bytes);
}
BENCHMARK(write_snake_list)->Unit(benchmark::kMillisecond);

void read_snake_list(benchmark::State& state) {
  const std::string& list = snake_list();
  for (auto _ : state) benchmark::DoNotOptimize(read_wb_detail_report_items(list));
  count(state, list.size());
}
BENCHMARK(read_snake_list)->Unit(benchmark::kMillisecond);

void finance_table_rows(benchmark::State& state) {
  const auto rows = converted_page();
  for (auto _ : state) benchmark::DoNotOptimize(analytics::detail_items_to_financial_rows(rows));
  count(state, 0);
}
BENCHMARK(finance_table_rows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon::market

BENCHMARK_MAIN();

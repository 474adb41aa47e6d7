// The dashboard comparison and the factor analysis over the generated metric table (one year of
// 1,000 SKUs with 10 metric keys, 3.65 million rows) with a 30-day window, each called as the page
// calls it: through the dispatcher, its answer written as JSON. In the same run the same rows are
// read by the bare SELECT and by the store's listing alone, so that the counters tell reading
// (`read_over_bare`) from summing and writing (`command_over_read`, `command_ms` − `read_ms`).

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/analytics/store/normalized_metrics.h"
#include "bench/support/bare_metric_rows.h"
#include "bench/support/command_caller.h"
#include "bench/support/generated_metrics.h"
#include "bench/support/generated_vault.h"
#include "platform/webview/call.h"

namespace quillon::app {
namespace {

bench::GeneratedVault& metric_vault() {
  static bench::GeneratedVault vault("analytics-commands-bench", bench::metric_table_fill());
  return vault;
}

// A window of days and the product (none: all).
struct Window {
  std::string from;
  std::string to;
  std::optional<std::int64_t> product;
};

std::optional<std::int64_t> product_of(const benchmark::State& state) {
  return state.range(0) == 0 ? std::nullopt : std::optional<std::int64_t>(state.range(0));
}

std::string sku_argument(std::optional<std::int64_t> product) {
  return product ? fmt::format(R"(,"skuId":{})", *product) : "";
}

// Times the command against the bare SELECT and the store's listing of `windows`.
void compare(benchmark::State& state, const std::string& command, const std::string& payload,
             const std::vector<Window>& windows) {
  bench::GeneratedVault& vault = metric_vault();
  if (!vault.error().empty()) return state.SkipWithError(vault.error().c_str());
  const bench::CommandCaller caller(vault.shared_database());
  double command_seconds = 0;
  double read_seconds = 0;
  double bare_seconds = 0;
  std::size_t rows = 0;
  std::size_t answer_bytes = 0;
  for (auto _ : state) {
    webview::Answer answer;
    const double called = bench::seconds_of([&] { answer = caller.call(command, payload); });
    if (!answer.ok) return state.SkipWithError(answer.body.c_str());
    answer_bytes = answer.body.size();
    rows = 0;
    read_seconds += bench::seconds_of([&] {
      for (const Window& window : windows) {
        auto listed = analytics::list_normalized_metrics(*vault.database(), window.from, window.to, window.product);
        rows += listed ? listed->size() : 0;
      }
    });
    bare_seconds += bench::seconds_of([&] {
      for (const Window& window : windows) {
        benchmark::DoNotOptimize(bench::bare_metric_rows(vault.bare(), window.from, window.to, window.product));
      }
    });
    command_seconds += called;
    state.SetIterationTime(called);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["answer_kb"] = static_cast<double>(answer_bytes) / 1024;
  state.counters["bare_ms"] = bare_seconds * 1000 / iterations;
  state.counters["read_ms"] = read_seconds * 1000 / iterations;
  state.counters["read_over_bare"] = read_seconds / bare_seconds;
  state.counters["command_over_read"] = command_seconds / read_seconds;
}

// The 30 days before 2024-07-01 as the comparison's preceding period: all rows are answered.
void BM_DashboardComparison(benchmark::State& state) {
  const auto product = product_of(state);
  compare(state, "load_dashboard_comparison",
          fmt::format(R"({{"dateFrom":"2024-07-01","dateTo":"2024-07-30"{}}})", sku_argument(product)),
          {{"2024-05-31", "2024-06-29", product}});
}

// June against July's first 30 days: both windows are read and summed, eleven factors answered.
void BM_FactorAnalysis(benchmark::State& state) {
  const auto product = product_of(state);
  compare(state, "compute_factor_analysis",
          fmt::format(R"({{"currFrom":"2024-07-01","currTo":"2024-07-30","prevFrom":"2024-06-01",)"
                      R"("prevTo":"2024-06-30"{}}})",
                      sku_argument(product)),
          {{"2024-06-01", "2024-06-30", product}, {"2024-07-01", "2024-07-30", product}});
}

void product_arguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("product")->Arg(0)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(BM_DashboardComparison)->Apply(product_arguments);
BENCHMARK(BM_FactorAnalysis)->Apply(product_arguments);

}  // namespace
}  // namespace quillon::app

BENCHMARK_MAIN();

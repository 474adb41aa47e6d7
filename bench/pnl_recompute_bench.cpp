// The profit and loss recomputed after cost prices changed, on the year of bench/support/pnl_year.h
// (1,000 products, about 30,000 day × product records). Case one saves the first cost price of one
// product through `save_product_attribute`; case two imports a cost price for all 1,000 through
// `bulk_import_product_attributes`. While the recompute runs on the runtime, another thread sends a
// database-bound command (the cost-price list the settings tab loads) every 50 ms. Each case reports
// the longest of those commands' answer times, and the recompute's whole time (from the command to
// its "done" event) beside the bare P&L work of the same products and days (bare_pnl_products) in
// the same run, with `same_rows` 1 when both left the same rows. Goals on two cores (run it under
// `taskset -c 0,1`): the longest wait at most 100 ms, the whole time at most 2× the bare work.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/analytics/pnl/pnl_recompute.h"
#include "app/commands/settings_commands.h"
#include "bench/support/bare_pnl.h"
#include "bench/support/generated_vault.h"
#include "bench/support/pnl_year.h"
#include "core/console.h"
#include "platform/runtime/runtime.h"

namespace quillon::app {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto probe_interval = std::chrono::milliseconds(50);

// Waits for the recompute's end: its first "done" or "failed" event.
class RecomputeEnd : public webview::EventSink {
 public:
  std::expected<void, std::string> emit(std::string_view name, std::string_view payload) override {
    if (name != analytics::pnl_recompute_event || payload.find(R"("state":"running")") != std::string_view::npos)
      return {};
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
      payload_ = payload;
    }
    changed_.notify_all();
    return {};
  }

  // The end's payload.
  std::string wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_; });
    ended_ = false;
    return payload_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  std::string payload_;
};

// The year with its profit and loss in place.
bench::GeneratedVault& recompute_vault() {
  static bench::GeneratedVault vault("pnl-recompute-bench", bench::pnl_year_fill());
  static const bool materialized = [] {
    const console::Capture quiet;
    return vault.database() &&
           analytics::materialize_pnl_metrics(*vault.database(), "2024-01-01", "2024-12-31").has_value();
  }();
  (void)materialized;
  return vault;
}

struct CaseTimes {
  double longest_wait_ms = 0;
  double whole_ms = 0;
  std::size_t probes = 0;
  std::string end;
};

// Runs `change` (which asks for the recompute) and waits for the recompute's end, while the
// cost-price list is asked for every 50 ms.
CaseTimes time_recompute(AppState& state, RecomputeEnd& end, const std::function<bool()>& change) {
  CaseTimes times;
  std::atomic<bool> running = true;
  std::thread prober([&] {
    for (auto next = Clock::now(); running; next += probe_interval) {
      std::this_thread::sleep_until(next);
      const auto sent = Clock::now();
      (void)get_product_attributes(state);
      const double waited = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
      times.longest_wait_ms = std::max(times.longest_wait_ms, waited);
      ++times.probes;
    }
  });
  const auto started = Clock::now();
  if (change()) times.end = end.wait();
  times.whole_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  running = false;
  prober.join();
  return times;
}

void report(benchmark::State& state, std::string_view name, const CaseTimes& times, double bare_ms, bool same_rows) {
  state.counters["longest_wait_ms"] = times.longest_wait_ms;
  state.counters["probes"] = static_cast<double>(times.probes);
  state.counters["recompute_ms"] = times.whole_ms;
  state.counters["bare_ms"] = bare_ms;
  state.counters["over_bare"] = bare_ms > 0 ? times.whole_ms / bare_ms : 0;
  state.counters["same_rows"] = same_rows ? 1 : 0;
  fmt::print("{}: longest wait {:.1f} ms over {} commands; recompute {:.1f} ms, bare {:.1f} ms, ratio {:.2f}; {}\n",
             name, times.longest_wait_ms, times.probes, times.whole_ms, bare_ms, times.whole_ms / bare_ms,
             times.end);
}

// One case: `change` on a vault whose P&L is in place, then the bare work of `products` over the
// rows it left, which must leave them as they are.
void run_case(benchmark::State& state, std::string_view name,
              const std::function<bool(AppState&, const webview::AppHandle&)>& change,
              const std::map<std::int64_t, std::string>& products) {
  auto& vault = recompute_vault();
  if (!vault.database()) return state.SkipWithError(vault.error().c_str());
  runtime::Runtime runtime;
  auto end = std::make_shared<RecomputeEnd>();
  const webview::AppHandle app{.events = end, .spawner = runtime.spawner()};
  AppState app_state;
  app_state.db = vault.shared_database();
  for (auto _ : state) {
    const console::Capture quiet;
    const CaseTimes times = time_recompute(app_state, *end, [&] { return change(app_state, app); });
    if (times.end.find(R"("state":"done")") == std::string::npos) return state.SkipWithError(times.end.c_str());
    const double recomputed = bench::fin_report_checksum(vault.bare());
    const double bare_ms = bench::milliseconds_of([&] { bench::bare_pnl_products(vault.database_path(), products); });
    report(state, name, times, bare_ms, bench::fin_report_checksum(vault.bare()) == recomputed);
  }
}

db::ProductAttributeRow cost_row(std::int64_t nm_id, double value, std::string date) {
  return {.nm_id = nm_id, .product_name = "Товар", .attribute_key = "cost_price", .value = value, .unit = "руб",
          .date = std::move(date)};
}

void BM_FirstCostOfOneProduct(benchmark::State& state) {
  auto& vault = recompute_vault();
  if (!vault.database()) return state.SkipWithError(vault.error().c_str());
  // Product 1 without a cost, its profit in place.
  (void)vault.database()->with_connection([](sqlite::Connection& connection) {
    return connection.execute("DELETE FROM product_attributes WHERE nm_id = 1");
  });
  {
    const console::Capture quiet;
    (void)analytics::materialize_pnl_metrics(*vault.database(), "2024-01-01", "2024-12-31");
  }
  run_case(
      state, "first cost of one product",
      [](AppState& app_state, const webview::AppHandle& app) {
        return save_product_attribute(1, "Товар", "cost_price", 350, "руб", "", "2024-03-01", std::nullopt, app_state,
                                      app)
            .has_value();
      },
      {{1, ""}});
}
BENCHMARK(BM_FirstCostOfOneProduct)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ImportOfEveryProductsCost(benchmark::State& state) {
  std::vector<db::ProductAttributeRow> rows;
  std::map<std::int64_t, std::string> products;
  for (std::int64_t nm_id = 1; nm_id <= bench::pnl_year_products; ++nm_id) {
    rows.push_back(cost_row(nm_id, 320, ""));
    products.emplace(nm_id, "");
  }
  run_case(
      state, "cost import of every product",
      [&](AppState& app_state, const webview::AppHandle& app) {
        return bulk_import_product_attributes(rows, app_state, app).has_value();
      },
      products);
}
BENCHMARK(BM_ImportOfEveryProductsCost)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon::app

BENCHMARK_MAIN();

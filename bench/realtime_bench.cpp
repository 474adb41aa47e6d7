// Today's live view over one orders answer of a large seller: 200,000 order lines of 15 days for
// 1,000 SKUs. The engine (order lines into the engine's orders, today's buckets, the 14-day baseline,
// predictions, pace and forecast) is timed against reading the same answer body in the same run;
// the counter `engine_over_parse` is their time ratio, so a slow hour reader or an allocation per
// order shows against the one pass the answer needs anyway.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/realtime/realtime_engine.h"
#include "bench/support/generated_vault.h"
#include "core/time/calendar_day.h"
#include "market/records/orders_item.h"

namespace quillon::app {
namespace {

constexpr int order_lines = 200'000;
constexpr int skus = 1000;
constexpr int window_days = 14;

const time::CalendarDay today = time::parse_day("2025-03-15").value();

std::vector<market::WBOrdersItem> sample_orders() {
  std::vector<market::WBOrdersItem> orders(order_lines);
  for (int i = 0; i < order_lines; ++i) {
    market::WBOrdersItem& order = orders[i];
    const time::CalendarDay day = today - std::chrono::days{i % (window_days + 1)};
    order.date = fmt::format("{}T{:02}:{:02}:17", time::format_day(day), i % 24, i % 60);
    order.nmId = 100000 + i % skus;
    order.subject = "Футболка " + std::to_string(i % skus);
    order.brand = "Бренд";
    order.priceWithDisc = 500 + i % 1500;
    order.isCancel = i % 25 == 0;
    order.srid = "srid-" + std::to_string(i);
  }
  return orders;
}

struct EngineInputs {
  realtime::BuyoutRates rates;
  analytics::CostPriceHistory costs;
  realtime::UnitEconomicsBySku unit_economics;
};

// Half the SKUs with their own rate and all but every tenth with a cost price.
EngineInputs sample_inputs() {
  EngineInputs inputs;
  for (int s = 0; s < skus; ++s) {
    const std::int64_t nm_id = 100000 + s;
    if (s % 2 == 0) inputs.rates[nm_id] = {0.8, realtime::BuyoutSource::weekday_match};
    if (s % 10 != 0) inputs.costs[nm_id] = {{"2025-01-01", 200}, {"2025-03-01", 220}};
    inputs.unit_economics[nm_id] = {0.2, 55, 3, 12};
  }
  return inputs;
}

// The engine's steps in the command's order.
realtime::RealtimeToday run_engine(const std::vector<market::WBOrdersItem>& items, const EngineInputs& inputs,
                                   const time::Now& now, unsigned hour) {
  std::vector<analytics::RealtimeOrder> orders;
  orders.reserve(items.size());
  for (const market::WBOrdersItem& item : items) orders.push_back(realtime::realtime_order_from_item(item));
  const std::string today_text = time::format_day(today);
  realtime::HourlyOrders hourly = realtime::build_hourly_orders(analytics::select_today_orders(orders, today_text));
  const realtime::HourlyBaseline baseline = realtime::build_baseline_by_hour(orders, today, window_days);
  const auto vs = compute_vs_last_week_pct(hourly.by_hour, baseline, today, hour);
  realtime::RealtimeToday result = predict_buyouts_and_profit(std::move(hourly), inputs.rates, inputs.costs,
                                                              inputs.unit_economics, 0.06, 1, today_text, vs, now, 0);
  result.tempo_pct = compute_tempo_pct(result.by_hour, baseline, hour);
  result.forecast = forecast_end_of_day(result.by_hour, result.orders_today, result.orders_value_rub,
                                        result.predicted_profit_rub, baseline, hour);
  result.baseline_by_hour = baseline.by_hour;
  return result;
}

void BM_RealtimeEngine(benchmark::State& state) {
  const std::vector<market::WBOrdersItem> items = sample_orders();
  const std::string body = market::write_wb_orders_items(items);
  const EngineInputs inputs = sample_inputs();
  const time::Now now{std::chrono::sys_days(today) + std::chrono::hours{15}, std::chrono::hours{3}};
  double engine_seconds = 0;
  double parse_seconds = 0;
  for (auto _ : state) {
    const double engine_time = bench::seconds_of([&] { benchmark::DoNotOptimize(run_engine(items, inputs, now, 18)); });
    parse_seconds += bench::seconds_of([&] { benchmark::DoNotOptimize(market::read_wb_orders_items(body)); });
    engine_seconds += engine_time;
    state.SetIterationTime(engine_time);
  }
  state.counters["parse_ms"] = parse_seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["engine_over_parse"] = engine_seconds / parse_seconds;
}
BENCHMARK(BM_RealtimeEngine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quillon::app

BENCHMARK_MAIN();

/*
 * Answers a request for today's live figures from the cached result if it is fresh, otherwise from
 * a fetch and a computation, and from the cached result again if the orders request fails.
 * get_realtime_today reads the clock and the wipe count once and hands both on, so that ages, day
 * bounds and the stored entry agree. compute_today combines the orders with the database's
 * figures; advertising is added after it, because its cost share needs the orders' value. The
 * cached entry is shared and constant, so answers are made from clones of it.
 */
#include "app/realtime/realtime_command.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "app/analytics/reads/realtime_inputs.h"
#include "app/realtime/realtime_json.h"
#include "app/realtime/realtime_loads.h"
#include "app/token/token.h"
#include "app/wb_client.h"
#include "core/time/calendar_day.h"
#include "market/errors/marketplace_error.h"
#include "market/wb/advert/campaigns_period.h"
#include "market/wb/orders_fetch.h"

namespace quillon::realtime {
namespace {

// Compared with `<=` against a truncated age: 239.9 seconds counts as 239 and is still fresh,
// 240.0 is not.
constexpr std::int64_t fresh_seconds = 239;
constexpr std::uint32_t baseline_window_days = 14;
constexpr std::string_view pause_note = "Real-time на паузе — WB API недоступен, показаны последние данные";

// Whole seconds since the entry was computed, truncated toward zero; negative when the clock went back.
std::int64_t age_seconds(const RealtimeCacheEntry& entry, const time::Now& now) {
  return std::chrono::duration_cast<std::chrono::seconds>(now.utc - entry.computed_at.utc).count();
}

// The entry may be in use by other calls, so the age is written into a clone. A negative age
// becomes 0 before the cast, which would otherwise turn it into a huge unsigned number.
RealtimeToday aged_copy(const RealtimeCacheEntry& entry, const time::Now& now) {
  RealtimeToday copy = clone_realtime_today(entry.result);
  copy.data_quality.cache_age_seconds = static_cast<std::uint64_t>(std::max<std::int64_t>(age_seconds(entry, now), 0));
  return copy;
}

// The orders request failed: the last result with its age and the pause note in front of its warning.
std::expected<RealtimeToday, std::string> stale_answer(const std::shared_ptr<const RealtimeCacheEntry>& cached,
                                                       const time::Now& now, const market::MarketplaceError& error) {
  if (!cached) return std::unexpected("Не удалось получить заказы с WB: " + market::display_text(error));
  RealtimeToday answer = aged_copy(*cached, now);
  std::optional<std::string>& warning = answer.data_quality.warning;
  // Stale answers are not put back into the cache, so the note is added once however many requests
  // fail in a row.
  warning = warning ? std::string(pause_note) + " · " + *warning : std::string(pause_note);
  return answer;
}

// The cabinet the cache may answer for: the wipes counted so far.
std::uint64_t current_cabinet(app::AppState& state) {
  return state.app_status.with([](const app::AppStatus& status) { return status.cabinet_wipes; });
}

// The cached result, when it was computed for `cabinet`.
std::shared_ptr<const RealtimeCacheEntry> cached_for(app::AppState& state, std::uint64_t cabinet) {
  auto cached = state.realtime_cache.copy();
  // An entry from before a wipe counts as no entry at all. The copied pointer keeps the entry
  // alive even if another call replaces the slot meanwhile.
  return cached && cached->cabinet == cabinet ? cached : nullptr;
}

// The local weekday counted from Sunday, as SQLite's "%w".
int weekday_number(time::CalendarDay day) { return static_cast<int>(std::chrono::weekday(day).c_encoding()); }

// Only SKUs with an order that is not cancelled are in per_sku, so rates and unit economics are
// loaded for those alone.
std::vector<std::int64_t> skus_of(const HourlyOrders& hourly) {
  std::vector<std::int64_t> skus;
  skus.reserve(hourly.per_sku.size());
  for (const auto& [nm_id, totals] : hourly.per_sku) skus.push_back(nm_id);
  return skus;
}

// Everything but the advertising figures, from the fetched orders and the database.
std::expected<RealtimeToday, std::string> compute_today(db::Database& database,
                                                        const std::vector<market::WBOrdersItem>& items,
                                                        const time::Now& now) {
  // The day, the hour and yesterday all follow from the same moment and local offset, so they
  // cannot fall on different sides of midnight.
  const time::CalendarDay today = time::day_of(now.utc, now.local_offset);
  const std::string today_text = time::format_day(today);
  std::vector<analytics::RealtimeOrder> orders;
  orders.reserve(items.size());
  for (const market::WBOrdersItem& item : items) orders.push_back(realtime_order_from_item(item));

  HourlyOrders hourly = build_hourly_orders(analytics::select_today_orders(orders, today_text));
  // Takes the whole fetched list: the baseline builder itself leaves out today and anything before
  // the window.
  const HourlyBaseline baseline = build_baseline_by_hour(orders, today, baseline_window_days);
  const unsigned hour = time::civil_time(now.utc, now.local_offset).hour;
  const std::vector<std::int64_t> skus = skus_of(hourly);

  auto rates = load_buyout_rates(database, skus, weekday_number(today));
  if (!rates) return std::unexpected(std::move(rates.error()));
  auto costs = analytics::list_cost_price_history(database);
  if (!costs) return std::unexpected("Ошибка чтения себестоимости: " + costs.error().message);
  auto unit_economics = load_unit_economics(database, skus);
  if (!unit_economics) return std::unexpected(std::move(unit_economics.error()));
  const TaxSettings tax = load_tax_settings(database);

  // Must come before the prediction, which takes hourly by move; the later steps read the hours
  // from the result instead.
  const auto vs_last_week = compute_vs_last_week_pct(hourly.by_hour, baseline, today, hour);
  RealtimeToday result = predict_buyouts_and_profit(std::move(hourly), *rates, *costs, *unit_economics, tax.tax_rate,
                                                    tax.tax_mode, today_text, vs_last_week, now, 0);
  const std::string yesterday = time::format_day(today - std::chrono::days{1});
  for (const BaselineDay& day : baseline.days) {
    // Without an order yesterday the baseline has no such day, and yesterday_by_hour keeps its
    // initial value.
    if (day.day == yesterday) result.yesterday_by_hour = day.hours;
  }
  result.tempo_pct = compute_tempo_pct(result.by_hour, baseline, hour);
  result.forecast = forecast_end_of_day(result.by_hour, result.orders_today, result.orders_value_rub,
                                        result.predicted_profit_rub, baseline, hour);
  result.baseline_days = static_cast<std::uint32_t>(baseline.days.size());
  result.baseline_by_hour = baseline.by_hour;
  return result;
}

std::vector<market::CampaignStat> all_stats(std::vector<market::CampaignStatsChunk> chunks) {
  std::vector<market::CampaignStat> stats;
  for (market::CampaignStatsChunk& chunk : chunks) {
    std::move(chunk.stats.begin(), chunk.stats.end(), std::back_inserter(stats));
  }
  return stats;
}

}  // namespace

// Sums the campaigns first and takes the ratios from the totals, so a large campaign weighs more
// than a small one. A spend of 500 against orders worth 10000 gives a drr_pct of 5; each ratio is
// 0 when its divisor is not positive.
std::optional<AdToday> ad_today_from(std::span<const market::CampaignStat> stats, double orders_value_rub) {
  double spend = 0;
  std::int64_t views = 0;
  std::int64_t clicks = 0;
  std::uint64_t campaigns = 0;
  for (const market::CampaignStat& stat : stats) {
    spend += stat.sum;
    views += stat.views;
    clicks += stat.clicks;
    // Campaigns with neither spend nor views stay out of the count, though their clicks are still
    // summed.
    if (stat.sum > 0 || stat.views > 0) ++campaigns;
  }
  if (spend <= 0 && views == 0) return std::nullopt;
  AdToday ad;
  ad.spend_rub = spend;
  ad.drr_pct = orders_value_rub > 0 ? spend / orders_value_rub * 100 : 0;
  ad.views = static_cast<std::uint64_t>(std::max<std::int64_t>(views, 0));
  ad.clicks = static_cast<std::uint64_t>(std::max<std::int64_t>(clicks, 0));
  ad.ctr_pct = views > 0 ? static_cast<double>(clicks) / static_cast<double>(views) * 100 : 0;
  ad.cpc_rub = clicks > 0 ? spend / static_cast<double>(clicks) : 0;
  ad.campaigns = campaigns;
  return ad;
}

std::expected<RealtimeToday, std::string> get_realtime_today(app::AppState& state) {
  const time::Now now = time::active_clock().now();
  // Read before any request, so that a wipe during the fetch is noticed: a result begun at count 2
  // is stored with 2, and a later call that reads 3 ignores it.
  const std::uint64_t cabinet = current_cabinet(state);
  if (const auto cached = cached_for(state, cabinet); cached && age_seconds(*cached, now) <= fresh_seconds) {
    return aged_copy(*cached, now);
  }
  auto token = app::require_wb_token();
  if (!token) return std::unexpected(std::move(token.error()));
  auto adapter = create_wb_adapter(state.app_stop.get());
  if (!adapter) return std::unexpected(std::move(adapter.error()));

  const time::CalendarDay today = time::day_of(now.utc, now.local_offset);
  // One request serves both today's figures and the baseline, hence the start 14 days back.
  const auto items = market::fetch_orders_v1(*adapter, *token, today - std::chrono::days{baseline_window_days}, 0);
  // Only this failure falls back to the cache; token, adapter and database failures are returned
  // as errors. The cache is looked up again because an overlapping call may have filled it since
  // the first look.
  if (!items) return stale_answer(cached_for(state, cabinet), now, items.error());
  auto result = compute_today(*state.db, *items, now);
  if (!result) return result;

  const auto stats = all_stats(market::fetch_campaigns_period(*adapter, *token, nullptr, today, today));
  // Advertising is optional in the answer: with no statistics ad_today is empty and the rest
  // stands.
  result->ad_today = ad_today_from(stats, result->orders_value_rub);
  // Stored last, so that a failed computation leaves the earlier entry in place. Its moment is the
  // start of the request, so the time spent fetching already counts towards its age.
  state.realtime_cache.replace(
      std::make_shared<const RealtimeCacheEntry>(RealtimeCacheEntry{clone_realtime_today(*result), now, cabinet}));
  return result;
}

}  // namespace quillon::realtime

/*
 * Asks the marketplace for one day's data, request after request: finance, funnel, stocks, sizes,
 * campaigns. Finance rows stream straight into the writer; the other steps fill one shared
 * WbSyncData and print their progress. A step notes its answer or its loss in RunLosses, and that
 * record decides whether the next step may still ask. The order matters: the funnel assigns the
 * analytics rows, stocks and sizes append to them, and the sizes step walks the products that the
 * stocks step stored.
 */
#include "app/sync/full/collect.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/sync/texts.h"
#include "core/console.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"
#include "market/errors/marketplace_error.h"
#include "market/wb/advert/advert_counts_fetch.h"
#include "market/wb/advert/fullstats_fetch.h"
#include "market/wb/finance/finance_report.h"
#include "market/wb/sales_funnel/sales_funnel_fetch.h"
#include "market/wb/stocks/stock_products_fetch.h"
#include "market/wb/stocks/stocks_sizes_fetch.h"
#include "market/wb/transform/stock_analytics.h"

namespace quillon::sync {
namespace {

namespace texts = app::sync_texts;
using namespace std::chrono_literals;
using market::WbSyncData;

constexpr std::string_view stock_type = "wb";
constexpr auto pause_between_products = 20s;
// Counts the first request too, so a product is asked at most three times with two waits between.
constexpr int sizes_attempts = 3;

// The day asked for, as a calendar value and as text, since the requests differ in which they
// take. `today_is_monday` speaks of the day after `day`: when it is true, `day` is a Sunday.
struct Day {
  time::CalendarDay day;
  std::string text;
  bool today_is_monday = false;

  app::DaySpan span() const { return {day, day}; }
};

// One clock reading feeds every field, so midnight cannot fall between them. The offset is applied
// before the day is cut off: 22:30 UTC on 4 May with an offset of three hours is already 5 May
// locally, so the result is 4 May.
Day local_yesterday() {
  const time::Now now = time::active_clock().now();
  const time::CalendarDay today = time::day_of(now.utc, now.local_offset);
  const time::CalendarDay yesterday = today - std::chrono::days{1};
  return {yesterday, time::format_day(yesterday), std::chrono::weekday{today} == std::chrono::Monday};
}

// The report's rows go to `finance` as they are read. Whether a report answer came.
bool stream_finance(const market::WildberriesAdapter& adapter, std::string_view token, const Day& day,
                    FinanceWriter& finance, app::RunLosses& losses) {
  // Only the kind of report changes on a Monday; the dates sent are the same single day in both
  // cases.
  const auto period = day.today_is_monday ? market::ReportPeriod::Weekly : market::ReportPeriod::Daily;
  console::out_line(texts::format(texts::full_finance_loading, market::report_period_text(period)));
  auto rows = market::stream_finance_report_v1_page(adapter, token, day.day, day.day, period, finance);
  if (!rows) {
    console::out_line(texts::format(texts::full_finance_failed, market::display_text(rows.error())));
    losses.lose(texts::set_finance, day.span(), rows.error());
    return false;
  }
  losses.note_answered(texts::set_finance);
  // An empty daily report is a full answer and ends here. Only an empty weekly one goes on: on a
  // Monday with 0 weekly rows the daily report is asked next, while on a Tuesday 0 rows are
  // printed and the function returns true.
  if (*rows > 0 || period == market::ReportPeriod::Daily) {
    console::out_line(texts::format(texts::full_finance_rows, text::count_ru(*rows, texts::rows)));
    return true;
  }
  console::out_line(texts::full_weekly_empty);
  auto daily =
      market::stream_finance_report_v1_page(adapter, token, day.day, day.day, market::ReportPeriod::Daily, finance);
  if (!daily) {
    console::out_line(texts::format(texts::full_daily_fallback_failed, market::display_text(daily.error())));
    // The set is recorded as lost although the function returns true below: the run can have its
    // finance answer and a finance loss at once.
    losses.lose(texts::set_finance, day.span(), daily.error());
    return true;  // the weekly answer came
  }
  console::out_line(texts::format(texts::full_daily_fallback_rows, text::count_ru(*daily, texts::rows)));
  return true;
}

// The report, then the order days of its sales rewritten, also after a report that broke off (the
// rows it wrote are stored).
bool collect_finance(const market::WildberriesAdapter& adapter, std::string_view token, const Day& day,
                     FinanceWriter& finance, app::RunLosses& losses) {
  const bool answered = stream_finance(adapter, token, day, finance, losses);
  // Has to follow the last row of the report, because it works on the order days that the writer
  // gathered from the batches.
  finance.write_orders();
  return answered;
}

// One request for the whole day. The rows are assigned to `data.analytics`, not appended, so this
// step has to run before the stocks and sizes steps, whose rows it would otherwise wipe out.
bool collect_funnel(const market::WildberriesAdapter& adapter, std::string_view token, const Day& day, WbSyncData& data,
                    app::RunLosses& losses) {
  console::out_line(texts::full_funnel_loading);
  const time::UtcInstant start{day.day};
  // The last second of the day is 23:59:59, which is 86399 seconds after its start; 86400 would
  // already be the next midnight.
  const market::AnalyticsParams params{.filters = {}, .date_from = start, .date_to = start + 86399s};
  auto funnel = market::get_sales_funnel_products(adapter, token, params);
  if (!funnel) {
    console::out_line(texts::format(texts::console_funnel_failed, market::display_text(funnel.error())));
    losses.lose(texts::set_funnel, day.span(), funnel.error());
    return false;
  }
  losses.note_answered(texts::set_funnel);
  losses.left_out().add(texts::unreadable_funnel, funnel->left_out);
  console::out_line(texts::format(texts::full_funnel_rows, funnel->data.size()));
  // Comes after the count is printed, since the moved-from vector no longer has a size to rely on.
  data.analytics = std::move(funnel->data);
  return true;
}

// Takes `rows` by value and moves its elements over, so a caller passing a temporary copies no
// row. Empty `rows` leave `to` as it was.
void append(std::vector<market::AnalyticsData>& to, std::vector<market::AnalyticsData> rows) {
  to.insert(to.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

// False when the stocks request failed, which skips the sizes.
bool collect_stocks(const market::WildberriesAdapter& adapter, std::string_view token, const Day& day, WbSyncData& data,
                    app::RunLosses& losses) {
  console::out_line(texts::format(texts::console_stocks_loading, day.text));
  auto products = market::fetch_stock_products_all(adapter, token, day.text, day.text, stock_type);
  if (!products) {
    console::out_line(texts::format(texts::console_stocks_failed, market::display_text(products.error())));
    console::out_line(texts::full_stocks_retry_hint);
    losses.lose(texts::set_stocks, day.span(), products.error());
    return false;
  }
  losses.note_answered(texts::set_stocks);
  losses.left_out().add(texts::unreadable_stocks, products->left_out);
  console::out_line(texts::format(texts::full_stocks_rows, products->size()));
  // Stored first, because the analytics rows and the totals below are built from
  // `data.stock_products`; `products` is not read after this move.
  data.stock_products = std::move(*products);
  append(data.analytics, market::stock_products_to_analytics(data.stock_products));
  // An answer without products prints no totals but still counts as received.
  if (!data.stock_products.empty()) {
    std::int64_t total = 0;
    std::size_t deficient = 0;
    for (const auto& product : data.stock_products) {
      total += product.metrics.stockCount;
      if (product.metrics.availability == "deficient") ++deficient;
    }
    console::out_line(texts::format(texts::full_stock_total, total));
    console::out_line(texts::format(texts::full_stock_deficient, deficient));
  }
  return true;
}

// The limit can arrive in two shapes, as an error kind of its own or as a plain HTTP error with
// status 429. Both lead to another attempt; other errors end the product at once.
bool is_rate_limited(const market::MarketplaceError& error) {
  if (error.as<market::MarketplaceError::RateLimited>()) return true;
  const auto* http = error.as<market::MarketplaceError::Http>();
  // `as` gives a null pointer when the error is of another kind, so the pointer is tested before
  // the status is read.
  return http && http->status == 429;
}

// One product's sizes, with up to three attempts on 429 (40 s, then 60 s apart).
void collect_product_sizes(const market::WildberriesAdapter& adapter, std::string_view token, const Day& day,
                           std::int64_t nm_id, WbSyncData& data, app::RunLosses& losses) {
  // The loop has no condition of its own and ends through the returns inside. `attempt` counts the
  // rate-limited answers so far, not the requests sent.
  for (int attempt = 0;;) {
    auto answer = market::fetch_stocks_sizes(adapter, token, nm_id, day.text, day.text, stock_type, true);
    if (answer) {
      losses.note_answered(texts::set_sizes);
      const market::SizesLeftOut left_out = market::sizes_left_out(answer->data);
      losses.left_out().add(texts::unreadable_sizes, left_out.sizes);
      losses.left_out().add(texts::unreadable_offices, left_out.offices);
      // Keyed by product id, so a product listed twice keeps its later answer. The unreadable
      // parts are counted above, before the data is moved away.
      data.sizes_by_product[nm_id] = std::move(answer->data);
      console::out_line(texts::full_sizes_loaded);
      return;
    }
    if (!is_rate_limited(answer.error())) {
      console::err_line(texts::format(texts::full_sizes_failed_err, nm_id, market::display_text(answer.error())));
      losses.lose(texts::set_sizes, day.span(), answer.error());
      return;
    }
    ++attempt;
    console::err_line(texts::format(texts::full_sizes_429_err, nm_id, attempt, sizes_attempts));
    // The third refusal gives up without a further wait. `attempt` was raised just above, so the
    // wait below sees only 1 and 2: 20 * 1 + 20 = 40 and 20 * 2 + 20 = 60 seconds.
    if (attempt >= sizes_attempts) {
      console::err_line(texts::format(texts::full_sizes_gave_up_err, nm_id));
      losses.lose(texts::set_sizes, day.span(), answer.error());
      return;
    }
    const std::chrono::seconds wait{20 * attempt + 20};
    console::err_line(texts::format(texts::full_sizes_wait_err, wait.count()));
    if (!adapter.client(market::HostRole::analytics).wait(wait)) return;
  }
}

// Goes through the stored products one by one. A product that fails is recorded by
// collect_product_sizes and simply has no entry in `sizes_by_product`; the loop goes on to the
// next. The analytics rows are built once at the end from whatever was gathered.
void collect_sizes(const market::WildberriesAdapter& adapter, std::string_view token, const Day& day, WbSyncData& data,
                   app::RunLosses& losses) {
  const std::size_t count = data.stock_products.size();
  console::out_line(texts::format(texts::full_sizes_start, text::count_ru(count, texts::products_genitive)));
  // Permission is checked again before each product, because the answer to the previous one may
  // have changed what the token is allowed to ask.
  for (std::size_t index = 0; index < count && losses.may_ask(texts::set_sizes); ++index) {
    // A product without its id has no sizes to ask for: none of its rows could be stored.
    if (!market::has_product_id(data.stock_products[index])) continue;
    const std::int64_t nm_id = data.stock_products[index].nmID;
    // The pause stands before a request, so none follows the last product. Three products with ids
    // pause before the second and the third, 40 seconds in all, besides the waits for retries. The
    // test goes by position: a second product pauses even when the first was passed over for want
    // of an id.
    if (index > 0) {
      console::out_line(texts::format(texts::full_sizes_pause, index, count));
      // Leaves only the loop: the summary lines and the analytics rows below are still made from
      // the sizes already loaded.
      if (!adapter.client(market::HostRole::analytics).wait(pause_between_products)) break;
    }
    console::out_line(texts::format(texts::full_sizes_product, nm_id, index + 1, count));
    collect_product_sizes(adapter, token, day, nm_id, data, losses);
  }
  // Loaded products against all listed ones: of ten distinct products, one without an id and two
  // failed, it reports 7 of 10.
  console::out_line(texts::format(texts::full_sizes_done, data.sizes_by_product.size(),
                                  text::count_ru(count, texts::products_genitive)));
  console::out_line(texts::format(texts::full_sizes_products,
                                  text::count_ru(data.sizes_by_product.size(), texts::products_genitive)));
  append(data.analytics, market::sizes_offices_to_analytics(data.sizes_by_product, data.stock_products));
}

// True when the campaigns' statistics came back.
bool collect_campaigns(const market::WildberriesAdapter& adapter, std::string_view token, const Day& day,
                       WbSyncData& data, app::RunLosses& losses) {
  console::out_line(texts::full_campaigns_loading);
  const auto counts = market::fetch_advert_counts(adapter, token);
  if (!counts) {
    console::err_line(texts::format(texts::full_campaigns_failed_err, market::display_text(counts.error())));
    losses.lose(texts::set_campaign_stats, day.span(), counts.error());
    return false;
  }
  // Noted once the campaign list is in, under the same set as the statistics. A failure of either
  // request is therefore a loss of that one set.
  losses.note_answered(texts::set_campaign_stats);
  const market::CampaignListLeftOut left_out = market::campaign_list_left_out(*counts);
  losses.left_out().add(texts::unreadable_campaign_groups, left_out.groups);
  losses.left_out().add(texts::unreadable_campaigns, left_out.campaigns);
  console::out_line(texts::format(texts::full_campaigns_count, text::count_ru(counts->all, texts::ad_campaigns)));
  std::vector<std::int64_t> ids = market::running_campaign_ids(*counts);
  // No running campaign is not a loss, yet the result is false, because no statistics were asked
  // for or received.
  if (ids.empty()) {
    console::out_line(texts::full_no_active_campaigns);
    return false;
  }
  console::out_line(texts::format(texts::full_stats_loading, text::count_ru(ids.size(), texts::active_campaigns_genitive)));
  // `ids` is given away here; its size was printed on the line before, while it still held the
  // campaigns.
  auto stats = market::fetch_campaign_fullstats(adapter, token, std::move(ids), day.text, day.text);
  if (!stats) {
    console::err_line(texts::format(texts::full_stats_failed_err, market::display_text(stats.error())));
    losses.lose(texts::set_campaign_stats, day.span(), stats.error());
    return false;
  }
  losses.left_out().add(texts::unreadable_campaign_stats, stats->left_out);
  console::out_line(texts::format(texts::full_stats_loaded, text::count_ru(stats->size(), texts::campaigns_genitive)));
  data.campaign_stats = std::move(*stats);
  return true;
}

}  // namespace

// Each step is guarded by `may_ask`, and a set that may not be asked counts as not received. The
// early returns hand back what was gathered until then, so the caller can still write it.
CollectedDay collect_full_sync_data(const market::WildberriesAdapter& adapter, std::string_view token, bool load_sizes,
                                    FinanceWriter& finance_writer, app::RunLosses& losses) {
  CollectedDay collected;
  WbSyncData& data = collected.data;
  const Day day = local_yesterday();
  // Set before the first possible return, because the caller stamps its table rows with this date
  // even when the collection ended early.
  data.date = day.text;
  const bool finance =
      losses.may_ask(texts::set_finance) && collect_finance(adapter, token, day, finance_writer, losses);
  // Every further request would be refused as well.
  if (losses.token_refused()) return collected;
  const bool funnel = losses.may_ask(texts::set_funnel) && collect_funnel(adapter, token, day, data, losses);
  if (losses.token_refused()) return collected;
  const bool stocks = losses.may_ask(texts::set_stocks) && collect_stocks(adapter, token, day, data, losses);
  // Settled before the token check that follows, so that a return there still tells the caller an
  // answer came.
  collected.main_answer_received = finance || funnel || stocks;
  if (losses.token_refused()) return collected;
  if (stocks) {
    if (load_sizes) {
      collect_sizes(adapter, token, day, data, losses);
    } else {
      console::out_line(texts::full_sizes_skipped);
    }
  }
  if (losses.token_refused()) return collected;
  collected.campaign_stats_received =
      losses.may_ask(texts::set_campaign_stats) && collect_campaigns(adapter, token, day, data, losses);
  return collected;
}

}  // namespace quillon::sync

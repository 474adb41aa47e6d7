/*
 * Loads the campaign statistics of the whole range, then walks its days one by one for the sales
 * funnel and the stocks. What comes goes to the raw store and to the tables along the way, while
 * the normalised metrics are gathered over all days and inserted once at the end. RangeRun is
 * shared by every step and carries the token, the counters and the losses, which also decide
 * whether more may be asked. A failed request or table write is a warning and a loss, a failed raw
 * write just a warning; a failed metrics insert is the one error returned.
 */
#include "app/sync/range/advert_days.h"

#include <chrono>
#include <vector>

#include "app/analytics/store/analytics_values.h"
#include "app/analytics/store/campaign_stats.h"
#include "app/analytics/store/normalized_metrics.h"
#include "app/analytics/store/stocks_products.h"
#include "app/db/database.h"
#include "app/events/log_lines.h"
#include "app/raw/raw_to_db_mapper.h"
#include "app/sync/rows_without_key.h"
#include "app/sync/texts.h"
#include "app/sync_contract/raw_kinds.h"
#include "app/sync_contract/run_losses.h"
#include "core/console.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "market/errors/marketplace_error.h"
#include "market/wb/advert/campaigns_period.h"
#include "market/wb/sales_funnel/sales_funnel_fetch.h"
#include "market/wb/stocks/day_join.h"
#include "market/wb/stocks/stock_products_fetch.h"
#include "market/wb/transform/stock_analytics.h"
#include "market/wb/transform/stock_metric_rows.h"

namespace quillon::sync {
namespace {

namespace texts = app::sync_texts;
using namespace std::chrono_literals;

// Spent after the last day as well, since the loop tests for the end of the range afterwards.
constexpr auto pause_after_day = 500ms;

struct RawCounts {
  std::uint32_t saved = 0;
  std::uint32_t empty = 0;
  std::uint32_t errors = 0;
  bool any() const { return saved + empty + errors > 0; }
};

// Stores each chunk under the parameters of its own dates, all within one hold of the connection.
// A chunk that fails to serialise or to be put is counted and skipped, and the next one is still
// tried. No loss is recorded here, because the table rows are built from the same chunks in
// memory, not from the raw store.
void keep_campaign_chunks(RangeRun& run, const std::vector<market::CampaignStatsChunk>& chunks) {
  RawCounts counts;
  const auto held = run.database().with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    for (const market::CampaignStatsChunk& chunk : chunks) {
      const std::string first = time::format_day(chunk.chunk_from);
      const std::string last = time::format_day(chunk.chunk_to);
      if (chunk.stats.empty()) {
        ++counts.empty;
        continue;
      }
      const auto body = json::write(chunk.stats);
      if (!body) {
        app::emit_log_warning(run.app,
                              texts::format(texts::campaigns_serialize_failed, first, last, body.error().message));
        ++counts.errors;
        continue;
      }
      const auto put = app::put_raw_answer(connection, run.state.vault_root, app::wb_campaigns,
                                           app::wb_campaigns.params(chunk.chunk_from, chunk.chunk_to), *body);
      if (put) {
        ++counts.saved;
      } else {
        app::emit_log_warning(run.app, texts::format(texts::campaigns_put_failed, first, last, put.error().message()));
        ++counts.errors;
      }
    }
    // Chunk failures are already counted and logged by now, so an error in `held` comes from
    // with_connection itself and not from a chunk.
    return {};
  });
  if (!held) {
    app::emit_log_warning(run.app, texts::format(texts::campaigns_put_failed, time::format_day(run.range.first),
                                                 time::format_day(run.range.last), held.error().message));
    ++counts.errors;
  }
  if (counts.any()) {
    app::emit_log_info(run.app, texts::format(texts::campaigns_raw_summary, text::count_ru(counts.saved, texts::chunks),
                                              text::count_ru(counts.empty, texts::empty_chunks),
                                              text::count_ru(counts.errors, texts::errors)));
  }
}

// Failure and success can mix: when the span from the 1st to the 10th fails and the one from the
// 11th to the 20th arrives, the first is recorded as lost and the second is still stored and
// written.
void sync_advertising(RangeRun& run) {
  if (!run.losses.may_ask(texts::set_campaign_stats)) return;
  std::vector<market::FailedSpan> failed;
  market::CampaignListLeftOut list_left_out;
  const auto chunks = market::fetch_campaigns_period(run.adapter, run.token, run.state.sync_cancel.get(),
                                                     run.range.first, run.range.last, &failed, &list_left_out);
  // Counted before the test for chunks, so that unreadable list entries are reported even when no
  // statistics came.
  run.losses.left_out().add(texts::unreadable_campaign_groups, list_left_out.groups);
  run.losses.left_out().add(texts::unreadable_campaigns, list_left_out.campaigns);
  for (const market::FailedSpan& span : failed) {
    const app::DaySpan days{span.first_day, span.last_day};
    app::emit_log_warning(
        run.app, texts::format(texts::campaigns_failed, app::days_text(days), market::display_text(span.error)));
    run.losses.lose(texts::set_campaign_stats, days, span.error);
  }
  // Without a chunk, only a download that lost nothing had its campaign list answered.
  if (!chunks.empty() || failed.empty()) run.losses.note_answered(texts::set_campaign_stats);
  // Counts chunks that arrived without statistics too.
  run.chunks_fetched += chunks.size();
  if (chunks.empty()) return;
  keep_campaign_chunks(run, chunks);
  std::vector<analytics::CampaignStatRow> rows;
  for (const market::CampaignStatsChunk& chunk : chunks) {
    run.losses.left_out().add(texts::unreadable_campaign_stats, chunk.stats.left_out);
    auto chunk_rows = raw::map_campaign_stats_rows(chunk.stats);
    rows.insert(rows.end(), std::make_move_iterator(chunk_rows.begin()), std::make_move_iterator(chunk_rows.end()));
  }
  if (auto written = analytics::upsert_campaign_stat(run.database(), rows); written) {
    app::emit_log_success(run.app, texts::format(texts::campaigns_written, text::count_ru(rows.size(), texts::rows)));
  } else {
    app::emit_log_warning(run.app, texts::format(texts::campaigns_write_failed, written.error().message));
    // The rows of all chunks go into one call, so its failure is booked on the whole range and not
    // on the days of one chunk.
    run.losses.lose(texts::set_campaign_stats, run.range, written.error().message);
  }
}

// `analytics` holds two kinds of rows in a fixed order: the funnel's own, then those derived from
// the stocks. With 3 funnel rows and 2 derived ones it has 5 entries and `funnel_rows` is 3, so
// the raw store gets the first 3 and the analytics table is mapped from all 5.
struct FetchedDay {
  market::WbSyncData data;
  std::size_t funnel_rows = 0;  // the first rows of data.analytics
  std::string lost;             // the sets of the day that did not come, for its line
};

// A request of the day that failed after the client's tries: its line, and the set lost.
void lose_day_set(RangeRun& run, FetchedDay& fetched, time::CalendarDay day, std::string_view set,
                  std::string_view failed_line, const market::MarketplaceError& error) {
  app::emit_log_warning(run.app, texts::format(failed_line, fetched.data.date, market::display_text(error)));
  run.losses.lose(set, {day, day}, error);
  if (!fetched.lost.empty()) fetched.lost += ", ";
  fetched.lost += set;
}

// The day's funnel and stocks, fetched together; neither failure stops the other.
FetchedDay fetch_day(RangeRun& run, time::CalendarDay day, const std::string& day_text) {
  FetchedDay fetched;
  market::WbSyncData& data = fetched.data;
  data.date = day_text;
  console::out_line(texts::format(texts::console_funnel_loading, day_text));
  console::out_line(texts::format(texts::console_stocks_loading, day_text));
  // The day's period is its UTC calendar day, so the funnel names the same day in every time zone.
  const time::UtcInstant start{std::chrono::sys_days{day}};
  // The period includes its last second: 86399 seconds after midnight is 23:59:59 of the same day,
  // where 86400 would already name the next one.
  market::AnalyticsParams funnel{.filters = {}, .date_from = start, .date_to = start + 86399s};
  auto [funnel_answer, stocks_answer] = market::join_day_analytics_and_stocks(
      market::get_sales_funnel_products_entry(run.adapter, run.token, std::move(funnel)),
      market::fetch_stock_products_all_entry(run.adapter, run.token, day_text, day_text, "wb"));
  // Counts the day as asked, even when both requests failed; the two counters below grow only with
  // an answer.
  ++run.days_fetched;
  if (funnel_answer) {
    ++run.days_with_funnel;
    run.losses.note_answered(texts::set_funnel);
    run.losses.left_out().add(texts::unreadable_funnel, funnel_answer->left_out);
    console::out_line(texts::format(texts::console_funnel_rows, text::count_ru(funnel_answer->data.size(), texts::records)));
    data.analytics = std::move(funnel_answer->data);
    // Must be taken before the stock rows are appended, or they would pass for funnel rows. When
    // the funnel fails it stays 0, and `analytics` then holds derived rows alone.
    fetched.funnel_rows = data.analytics.size();
  } else {
    console::out_line(texts::format(texts::console_funnel_failed, market::display_text(funnel_answer.error())));
    lose_day_set(run, fetched, day, texts::set_funnel, texts::funnel_failed, funnel_answer.error());
  }
  if (stocks_answer) {
    ++run.days_with_stocks;
    run.losses.note_answered(texts::set_stocks);
    run.losses.left_out().add(texts::unreadable_stocks, stocks_answer->left_out);
    console::out_line(texts::format(texts::console_stocks_rows, text::count_ru(stocks_answer->size(), texts::products)));
    data.stock_products = std::move(*stocks_answer);
    // Derived from the stored products, which stay in place because the raw store, the metrics and
    // the stocks table still need them.
    auto derived = market::stock_products_to_analytics(data.stock_products);
    data.analytics.insert(data.analytics.end(), std::make_move_iterator(derived.begin()),
                          std::make_move_iterator(derived.end()));
  } else {
    console::out_line(texts::format(texts::console_stocks_failed, market::display_text(stocks_answer.error())));
    lose_day_set(run, fetched, day, texts::set_stocks, texts::stocks_failed, stocks_answer.error());
  }
  // Set on each day because the metrics step in walk_days is handed nothing but this data.
  data.plans = run.plans;
  return fetched;
}

// The day's two answers into the raw store, under one hold of the lock.
void keep_day_answers(RangeRun& run, const FetchedDay& fetched, time::CalendarDay day) {
  const std::string& day_text = fetched.data.date;
  // Cuts off the stock-derived rows, which were computed here and are no part of the funnel's
  // answer.
  const std::span<const market::AnalyticsData> funnel{fetched.data.analytics.data(), fetched.funnel_rows};
  const auto put_both = [&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    if (!funnel.empty()) {
      // A body that cannot be written is skipped without a line.
      if (const auto body = json::write(std::vector<market::AnalyticsData>{funnel.begin(), funnel.end()})) {
        const auto put = app::put_raw_answer(connection, run.state.vault_root, app::wb_analytics,
                                             app::wb_analytics.params(day), *body);
        // No loss is recorded: the day's table rows come from the data in memory, whether or not
        // the raw copy was kept.
        if (!put)
          app::emit_log_warning(run.app, texts::format(texts::analytics_put_failed, day_text, put.error().message()));
      }
    }
    if (!fetched.data.stock_products.empty()) {
      if (const auto body = json::write(fetched.data.stock_products)) {
        const auto put =
            app::put_raw_answer(connection, run.state.vault_root, app::wb_stocks, app::wb_stocks.params(day), *body);
        if (!put)
          app::emit_log_warning(run.app, texts::format(texts::stocks_put_failed, day_text, put.error().message()));
      }
    }
    return {};
  };
  // Spares taking the connection when neither answer has rows; the tests inside the lambda cover a
  // day on which just one of them is empty.
  if (funnel.empty() && fetched.data.stock_products.empty()) return;
  if (const auto held = run.database().with_connection(put_both); !held) {
    app::emit_log_warning(run.app, texts::format(texts::stocks_put_failed, day_text, held.error().message));
  }
}

// The two tables are written independently: a failed stocks write loses that set for the day, and
// the analytics rows are still tried. Rows without a key are left out by the mappers and counted
// before each write.
void write_day_rows(RangeRun& run, const market::WbSyncData& data, time::CalendarDay day) {
  const auto stock_rows = raw::map_stock_product_rows(data.stock_products, data.date);
  count_left_out(run.app, stock_rows.left_out_without_key, texts::stocks_without_key, data.date);
  if (auto written = analytics::upsert_stocks_products(run.database(), stock_rows.rows); !written) {
    app::emit_log_warning(run.app, texts::format(texts::stocks_write_failed, data.date, written.error().message));
    run.losses.lose(texts::set_stocks, {day, day}, written.error().message);
  }
  if (data.analytics.empty()) return;
  const auto analytics_rows = raw::map_analytics_rows(data.analytics, data.date);
  count_left_out(run.app, analytics_rows.left_out_without_key, texts::analytics_without_key, data.date);
  if (auto written = analytics::upsert_analytics_value(run.database(), analytics_rows.rows); !written) {
    app::emit_log_warning(run.app, texts::format(texts::analytics_write_failed, data.date, written.error().message));
    run.losses.lose(texts::set_funnel, {day, day}, written.error().message);
  }
}

// Each day runs in a fixed order: fetch, raw store, metrics, table rows. An early stop still
// returns the metrics of the days already walked, and the caller writes them.
std::vector<market::NormalizedMetricRow> walk_days(RangeRun& run) {
  // Both ends count: from the 1st to the 3rd the difference is 2 and the day count 3.
  const auto day_count = (run.range.last - run.range.first).count() + 1;
  app::emit_log_progress(run.app, texts::format(texts::day_loop_start, text::count_ru(day_count, texts::days)));
  std::vector<market::NormalizedMetricRow> collected;
  std::int64_t index = 0;
  for (time::CalendarDay day = run.range.first; day <= run.range.last; day += std::chrono::days{1}) {
    // Tested before a day begins, so a day once started goes through all its steps and is not left
    // half written by this loop.
    if (run.cancelled()) {
      app::emit_log_warning(run.app, texts::day_loop_cancelled);
      break;
    }
    ++index;
    const std::string day_text = time::format_day(day);
    app::emit_log_info(run.app, texts::format(texts::day_start, index, day_count, day_text));
    const FetchedDay fetched = fetch_day(run, day, day_text);
    keep_day_answers(run, fetched, day);
    auto metrics = market::stock_products_to_normalized_metrics(fetched.data);
    // `lost` names failed requests only; a table write that fails in write_day_rows happens later
    // and gets its own line.
    if (fetched.lost.empty()) {
      app::emit_log_stats(run.app, texts::format(texts::day_metrics, day_text, metrics.size()));
    } else {
      app::emit_log_warning(run.app, texts::format(texts::day_metrics_lost, day_text, metrics.size(), fetched.lost));
    }
    collected.insert(collected.end(), std::make_move_iterator(metrics.begin()), std::make_move_iterator(metrics.end()));
    write_day_rows(run, fetched.data, day);
    // After a refused token every further request would be refused as well. The funnel and the
    // stocks are of one category, which a token has for both or neither.
    if (!run.losses.may_ask(texts::set_funnel) || !run.losses.may_ask(texts::set_stocks)) break;
    // A cancel, or the application's stop, ends the pause; the loop then stops at its next test.
    (void)time::active_clock().pause(pause_after_day, *run.state.sync_cancel);
  }
  return collected;
}

}  // namespace

std::expected<void, std::string> sync_advert_and_days(RangeRun& run) {
  sync_advertising(run);
  // Returned as success, since the refusal already stands in the losses; the day requests would
  // need the same token.
  if (run.losses.token_refused()) return {};
  const std::vector<market::NormalizedMetricRow> collected = walk_days(run);
  app::emit_log_package(run.app, texts::format(texts::writing_metrics, text::count_ru(collected.size(), texts::metrics_genitive)));
  // Reached after a cancel or an early stop too, so the metrics gathered up to then are kept. A
  // failure ends the step with its text, though the rows already written to the other tables stay.
  if (auto written = analytics::insert_normalized_metric(run.database(), collected); !written) {
    return std::unexpected(texts::format(texts::metrics_write_failed, written.error().message));
  }
  return {};
}

}  // namespace quillon::sync

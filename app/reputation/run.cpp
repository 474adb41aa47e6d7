/*
 * Runs one synchronisation as a fixed row of steps: two review lists, two question lists, then the
 * seller rating. Each list goes through `run_pass`, which pairs a download with the store call for
 * its records, keeps the count and then waits. One `ReputationSyncResult` is passed by reference
 * through all the steps and gathers their counts and warnings, so the closing line can be built
 * only after the last of them. The windows, the sync time and the day are set before the first
 * pass and shared by the steps that follow.
 */
#include "app/reputation/run.h"

#include <chrono>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/events/log_lines.h"
#include "app/events/run_alerts.h"
#include "app/events/run_lines.h"
#include "app/reputation/rating_sync.h"
#include "app/reputation/sync.h"
#include "app/reputation/texts.h"
#include "core/text/decimal_text.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::reputation {
namespace {

using namespace std::chrono_literals;

// Counts the days before today, so together with today the answered window spans 31 calendar days.
constexpr auto answered_days = std::chrono::days{30};
// Waited after each of the four lists, the last included, so the rating request is spaced from the
// questions too.
constexpr auto pass_pause = 1s;

// Drops any fraction of a second downwards. A calendar day passed in stands for its midnight,
// which is why the end of a day is reached below as the next midnight less one second.
std::int64_t unix_seconds(time::UtcInstant instant) {
  return std::chrono::floor<std::chrono::seconds>(instant)
      .time_since_epoch()
      .count();
}

// The answered lists of the 30 UTC days before today and of today to its last
// second. Whole days, so that every run of a day asks the same: an unchanged
// list is then one raw answer, however often the passes run, where a window
// ending at the run's second would be a new one at every run.
ListWindow answered_window(time::CalendarDay today) {
  // For a today of 2024-01-31 the window runs from 1704067200 (2024-01-01 00:00:00) to 1706745599
  // (2024-01-31 23:59:59).
  return ListWindow{.is_answered = true,
                    .date_from = unix_seconds(today - answered_days),
                    .date_to = unix_seconds(today + std::chrono::days{1}) - 1};
}

// One pass: the announced step with its count kept in `stats`, then the pause,
// whatever came of it.
template <class Fetch, class Store>
void run_pass(const webview::AppHandle &app,
              const market::WildberriesAdapter &client,
              const app::StepLines &lines, ReputationPassStats &stats,
              ReputationSyncResult &result, Fetch fetch, Store store) {
  // The count is taken before the store call, so it tells how many records were downloaded, not
  // how many were written. `records` is generic because reviews and questions share this path.
  app::run_announced_step(app, lines, result, fetch, [&](const auto &records) {
    stats.fetched = records.size();
    store(records);
  });
  // The application's stop ends the pause; the passes after it are then not
  // asked.
  (void)client.client(market::HostRole::feedbacks).wait(pass_pause);
}

} // namespace

ReputationSyncResult run_reputation_sync(
    db::Database &database, const std::filesystem::path &vault_root,
    const webview::AppHandle &app, const market::WildberriesAdapter &client,
    std::string_view token, std::int64_t seller_id) {
  auto &clock = time::active_clock();
  // The duration is measured on the monotonic clock, so a change of the wall clock during the run
  // cannot distort it.
  const auto started = clock.monotonic_now();
  ReputationSyncResult result;
  const std::string synced_at =
      time::format_rfc3339_utc_offset(clock.now().utc);
  const time::CalendarDay utc_today = time::day_of(clock.now().utc);
  const std::string today = time::format_day(utc_today);
  // Without bounds, unanswered items are asked for whatever their age; only the answered lists are
  // limited by date.
  const ListWindow unanswered{
      .is_answered = false, .date_from = std::nullopt, .date_to = std::nullopt};
  const ListWindow answered = answered_window(utc_today);

  run_pass(
      app, client,
      {texts::unanswered_reviews_loading, texts::unanswered_reviews_fetched,
       texts::unanswered_reviews_failed, texts::unanswered_reviews},
      result.reviews_unanswered, result,
      [&] {
        return fetch_feedbacks(database, vault_root, client, token, unanswered,
                               seller_id, result);
      },
      [&](const auto &records) {
        // The closing flag is true for the unanswered list, the opposite of `is_answered` in the
        // window fetched above. Window and flag have to be changed together in each pass.
        store_feedbacks_batch(database, records, seller_id, synced_at, result,
                              true);
      });
  run_pass(
      app, client,
      {texts::answered_reviews_loading, texts::answered_reviews_fetched,
       texts::answered_reviews_failed, texts::answered_reviews},
      result.reviews_answered, result,
      [&] {
        return fetch_feedbacks(database, vault_root, client, token, answered,
                               seller_id, result);
      },
      [&](const auto &records) {
        store_feedbacks_batch(database, records, seller_id, synced_at, result,
                              false);
      });
  run_pass(
      app, client,
      {texts::unanswered_questions_loading, texts::unanswered_questions_fetched,
       texts::unanswered_questions_failed, texts::unanswered_questions},
      result.questions_unanswered, result,
      [&] {
        return fetch_questions(database, vault_root, client, token, unanswered,
                               seller_id, result);
      },
      [&](const auto &records) {
        store_questions_batch(database, records, seller_id, synced_at, result,
                              true);
      });
  run_pass(
      app, client,
      {texts::answered_questions_loading, texts::answered_questions_fetched,
       texts::answered_questions_failed, texts::answered_questions},
      result.questions_answered, result,
      [&] {
        return fetch_questions(database, vault_root, client, token, answered,
                               seller_id, result);
      },
      [&](const auto &records) {
        store_questions_batch(database, records, seller_id, synced_at, result,
                              false);
      });

  // Comes after the review passes, so the database already holds the reviews stored in this run
  // when the rating step receives it.
  app::emit_log_info(app, texts::rating_loading);
  sync_seller_rating(database, client, token, today, synced_at, result,
                     seller_id);

  // Includes the pauses: four passes add about four seconds unless a stop cuts the waits short.
  const auto elapsed = clock.monotonic_now() - started;
  result.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  // Warnings change the leading mark and the last count, but the run still ends normally and
  // returns its result. An elapsed time of 12345 ms is passed on as 12.345 with one decimal asked
  // for.
  app::emit_log_info(
      app,
      fmt::format(
          texts::run_finished, result.warnings.empty() ? "✅ " : "⚠️ ",
          text::decimal_comma(static_cast<double>(result.elapsed_ms) / 1000.0, 1),
          text::count_ru(result.notifications_created, app::notifications_noun),
          text::count_ru(result.notifications_critical_created,
                         texts::critical),
          text::count_ru(result.warnings.size(), app::warnings_noun)));
  return result;
}

void emit_critical_alerts(const webview::AppHandle &app,
                          const ReputationSyncResult &result,
                          std::string_view source) {
  app::emit_run_critical_alerts(app, texts::critical_event, result, source);
}

} // namespace quillon::reputation

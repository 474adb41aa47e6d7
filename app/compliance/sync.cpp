/*
 * Carries a compliance run through five downloads in a fixed order and turns a user's request into
 * one such run. Each download goes through the announcing helper with two lambdas, one that
 * fetches and one that hands the records to a store step. All of them write into a single result
 * object, captured by reference, so its lists fill in step order. The command takes the write
 * guard, then the token, then the client, and only then starts the run. Afterwards it completes
 * the warnings before anything reads them for the outcome.
 */
#include "app/compliance/sync.h"

#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "app/compliance/store_steps.h"
#include "app/compliance/texts.h"
#include "app/events/log_lines.h"
#include "app/events/run_alerts.h"
#include "app/events/run_lines.h"
#include "app/state/cabinet_write_guard.h"
#include "app/token/token.h"
#include "app/wb_client.h"
#include "core/json/json.h"
#include "core/text/decimal_text.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"
#include "market/wb/compliance_fetch.h"

namespace quillon::compliance {
namespace {

using namespace std::chrono_literals;

// Passed to the store steps as the seller of the rows, so the five data sets of a run belong to
// the same seller.
constexpr std::int64_t run_seller = 1;
constexpr auto step_pause = 70s;

// The single-request fetchers answer a MarketplaceError; the step wants its text and the records.
template <class Answer, class Records>
std::expected<Records, std::string> records_or_text(std::expected<Answer, market::MarketplaceError> answer,
                                                    Records Answer::*records) {
  // The typed error shrinks to display text here, so whatever needs its kind must look at the
  // answer earlier.
  if (!answer) return std::unexpected(market::display_text(answer.error()));
  // The member pointer picks which part of the answer survives: `report` for labelling, `details`
  // for anti-fraud. It is moved out of the by-value parameter, and the rest of the answer is
  // dropped.
  return std::move((*answer).*records);
}

// The two overloads let `noted` accept downloads whose error is already a MarketplaceError as well
// as those that fail with plain text. Overload resolution on the error type chooses, and text is
// wrapped in `Other`.
market::MarketplaceError as_failure(const market::MarketplaceError& failure) { return failure; }
market::MarketplaceError as_failure(const std::string& text) { return market::MarketplaceError::Other{text}; }

// A download as it came, its failure kept among the run's failed requests.
template <class Download>
Download noted(Download download, ComplianceSyncResult& result) {
  // Only records the failure; the download is passed on unchanged, so the announcing helper still
  // sees it and the step is still reported as failed.
  if (!download) result.failed_requests.push_back(as_failure(download.error()));
  return download;
}

}  // namespace

// The division is done in double to keep the fraction: 12300 ms becomes 12.3, where integer
// division would give 12.
std::string elapsed_seconds(const ComplianceSyncResult& result) {
  return text::decimal_comma(static_cast<double>(result.elapsed_ms) / 1000.0, 1);
}

ComplianceSyncResult run_compliance_sync(db::Database& database, const std::filesystem::path& root,
                                         const market::WildberriesAdapter& adapter, std::string_view token,
                                         const CompliancePeriod& period, const webview::AppHandle& app) {
  auto& clock = time::active_clock();
  // The duration comes from the monotonic clock, so a change of the system time during the long
  // pauses cannot distort it.
  const auto started = clock.monotonic_now();
  // Taken once before the first step, so rows stored minutes apart still carry the same mark of
  // their run.
  const std::string synced_at = time::format_rfc3339_utc_offset(clock.now().utc);
  ComplianceSyncResult result;

  app::run_announced_step(
      app, {texts::penalties_loading, texts::penalties_fetched, texts::penalties_failed, texts::penalties}, result,
      [&] {
        return noted(market::fetch_measurement_penalties(adapter, token, period.from_iso, period.to_iso), result);
      },
      [&](const auto& records) {
        // Counts the records that the answer itself could not read. Records that read well but
        // lack a key or day are counted separately, by the store step that follows.
        result.left_out.add(texts::unreadable_penalties, records.left_out);
        store_penalties(database, root, records, period.from_iso, period.to_iso, run_seller, synced_at, result);
      });
  // No fixed pause here: penalties and measurements are one method of the marketplace, whose own
  // bucket spaces the two downloads by its published interval.
  app::run_announced_step(
      app, {texts::measurements_loading, texts::measurements_fetched, texts::measurements_failed,
            texts::measurements}, result,
      [&] {
        return noted(market::fetch_warehouse_measurements(adapter, token, period.from_iso, period.to_iso), result);
      },
      [&](const auto& records) {
        result.left_out.add(texts::unreadable_measurements, records.left_out);
        store_warehouse_measurements(database, root, records, period.from_iso, period.to_iso, run_seller, synced_at,
                                     result);
      });
  // The application's stop ends the pause; the steps after it are then not asked.
  (void)adapter.client(market::HostRole::analytics).wait(step_pause);
  app::run_announced_step(
      app, {texts::deductions_loading, texts::deductions_fetched, texts::deductions_failed, texts::deductions}, result,
      [&] { return noted(market::fetch_deductions(adapter, token, period.from_iso, period.to_iso), result); },
      [&](const auto& records) {
        result.left_out.add(texts::unreadable_deductions, records.left_out);
        store_deductions(database, root, records, period.from_iso, period.to_iso, run_seller, synced_at, result);
      });
  (void)adapter.client(market::HostRole::analytics).wait(step_pause);
  app::run_announced_step(
      app, {texts::labeling_loading, texts::labeling_fetched, texts::labeling_failed, texts::records}, result,
      [&] {
        // `noted` has to come before `records_or_text`: it files the typed error in
        // `failed_requests`, while the next call keeps only its text.
        auto answer = noted(market::fetch_goods_labeling(adapter, token, period.from_ymd, period.to_ymd), result);
        return records_or_text(std::move(answer), &market::WBGoodsLabelingResponse::report);
      },
      [&](const auto& records) {
        result.left_out.add(texts::unreadable_labeling, records.left_out);
        // The store step gets the same Ymd pair as the request, so the parameters kept with the
        // raw copy name the period that was really asked for.
        store_goods_labeling(database, root, records, period.from_ymd, period.to_ymd, run_seller, synced_at, result);
      });
  (void)adapter.client(market::HostRole::analytics).wait(step_pause);
  app::run_announced_step(
      app, {texts::antifraud_loading, texts::antifraud_fetched, texts::antifraud_failed, texts::records}, result,
      [&] {
        // No date is asked for here, which is why the anti-fraud store step takes no period
        // either.
        return records_or_text(noted(market::fetch_antifraud_details(adapter, token, std::nullopt), result),
                               &market::WBAntifraudResponse::details);
      },
      [&](const auto& records) {
        result.left_out.add(texts::unreadable_antifraud, records.left_out);
        store_antifraud_orders(database, root, records, run_seller, synced_at, result);
      });

  // The pauses count too: three of 70 seconds put a run that is not stopped at 210 seconds or
  // more.
  const auto elapsed = clock.monotonic_now() - started;
  result.elapsed_ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  // `left_out` has not been turned into warnings at this point, so the sign and the warning count
  // cover only what the steps reported themselves.
  app::emit_log_info(app, fmt::format(texts::run_finished, result.warnings.empty() ? "✅ " : "⚠️ ",
                                      elapsed_seconds(result),
                                      text::count_ru(result.notifications_created, app::notifications_noun),
                                      text::count_ru(result.warnings.size(), app::warnings_noun)));
  return result;
}

void emit_critical_alerts(const webview::AppHandle& app, const ComplianceSyncResult& result,
                          std::string_view source) {
  app::emit_run_critical_alerts(app, texts::critical_event, result, source);
}

std::expected<ComplianceSyncResult, std::string> sync_compliance_now(std::string date_from_iso,
                                                                     std::string date_to_iso,
                                                                     std::string date_from_ymd,
                                                                     std::string date_to_ymd, app::AppState& state,
                                                                     const webview::AppHandle& app,
                                                                     const AfterComplianceRun& after_run) {
  // Held in a named local so that it lasts until the function returns, covering the run,
  // `after_run` and the alert event. A discarded temporary would end the guard at once.
  const auto writing = app::CabinetWriteGuard::begin(state);
  if (!writing) return std::unexpected(writing.error());
  app::emit_log_info(app, texts::sync_starting);
  auto token = app::require_wb_token();
  // The refused guard, the missing token and the failed client are the three error answers of the
  // command. Once the run has started, failures are warnings inside a successful answer.
  if (!token) return std::unexpected(std::move(token.error()));
  auto adapter = create_wb_adapter(state.app_stop.get());
  if (!adapter) return std::unexpected(std::move(adapter.error()));
  // The period holds views into this function's by-value strings, which outlive the call. Its four
  // members share one type, so swapping the Iso and Ymd pairs would still compile.
  ComplianceSyncResult result = run_compliance_sync(*state.db, state.vault_root, *adapter, *token,
                                                    {date_from_iso, date_to_iso, date_from_ymd, date_to_ymd}, app);
  // Must precede `after_run` and the outcome line, which read `warnings`. With one failed upsert
  // and one left-out line, the run's closing line counted 1 warning, while the outcome sees 2.
  for (std::string& line : result.left_out.lines()) result.warnings.push_back(std::move(line));
  if (after_run) after_run(result);
  app::log_command_run_outcome(app, result, texts::command_with_warnings, texts::command_succeeded);
  emit_critical_alerts(app, result, "manual_sync");
  return result;
}

}  // namespace quillon::compliance

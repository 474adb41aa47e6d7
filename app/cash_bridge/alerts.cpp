/*
 * Turns a cash forecast into at most one stored notification and tells the page about it. The
 * check computes the forecast, `build_cash_gap_alerts` decides without touching storage whether
 * there is something to report, and the insert result then feeds both the returned counts and the
 * tally that decides on the event. The order matters: the event's payload comes from the tally, so
 * it can be asked for only after the insert has been counted.
 */
#include "app/cash_bridge/alerts.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "app/cash_bridge/money.h"
#include "app/events/emit_event.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::cash_bridge {
namespace {

constexpr std::int64_t application_seller = 1;

// The notification's `metadata_json`.
struct CashGapMetadata {
  // The builder fills this struct by position. The four 64-bit fields would accept each other's
  // values silently, so a new order here must be repeated there.
  std::int64_t scenario_id = 0;
  std::string anchor_date;
  std::uint32_t breach_week = 0;
  std::int64_t closing_kopecks = 0;
  std::int64_t buffer_kopecks = 0;
  std::int64_t gap_kopecks = 0;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    using M = CashGapMetadata;
    static const json::RecordTable table{"CashGapMetadata", {
        field<&M::scenario_id>("scenario_id"),
        field<&M::anchor_date>("anchor_date"),
        field<&M::breach_week>("breach_week"),
        field<&M::closing_kopecks>("closing_kopecks"),
        field<&M::buffer_kopecks>("buffer_kopecks"),
        field<&M::gap_kopecks>("gap_kopecks"),
    }};
    return table;
  }
};

// Searches by the week's own number, not by its place in the list. The pointer refers into
// `forecast` and is valid only while that object lives unchanged.
const CashBridgeWeek* week_numbered(const CashBridgeResult& forecast, std::uint32_t week_index) {
  const auto found = std::ranges::find(forecast.weeks, week_index, &CashBridgeWeek::week_index);
  return found == forecast.weeks.end() ? nullptr : &*found;
}

}  // namespace

const json::RecordTable& CashGapAlertCounts::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"CashGapAlertCounts", {
      field<&CashGapAlertCounts::created>("created"),
      field<&CashGapAlertCounts::critical_created>("critical_created"),
  }};
  return table;
}

std::optional<db::NewNotification> build_cash_gap_alerts(const CashBridgeResult& forecast, std::int64_t seller_id,
                                                         std::string created_at) {
  if (!forecast.first_below_buffer_week) return std::nullopt;
  const CashBridgeWeek* week = week_numbered(forecast, *forecast.first_below_buffer_week);
  // A breach week that is not among the forecast's weeks gives no notification, since there would
  // be no closing balance to report.
  if (!week) return std::nullopt;
  // How much is missing to reach the buffer. With a buffer of 100000 kopecks and a closing balance
  // of -50000 the gap is 150000; a balance above the buffer gives 0, not a negative gap.
  const std::int64_t gap = std::max<std::int64_t>(saturating_sub(forecast.buffer_kopecks, week->closing_kopecks), 0);
  const CashGapMetadata metadata{forecast.scenario_id, forecast.anchor_date, week->week_index, week->closing_kopecks,
                                 forecast.buffer_kopecks, gap};
  db::NewNotification notification;
  notification.type = "cash_gap_warning";
  notification.severity = "critical";
  notification.source_table = "cash_bridge";
  // Scenario 7 in week 3 gives an id that starts with `7:` and ends with `:w3`, with the anchor
  // between. The amounts are left out on purpose of identity: a gap that only changes its size
  // keeps the same id.
  notification.source_id = fmt::format("{}:{}:w{}", forecast.scenario_id, forecast.anchor_date, week->week_index);
  notification.title = fmt::format("🔴 Прогноз кассового разрыва: неделя {} ({})", week->week_index, week->week_label);
  notification.body = fmt::format(
      "Остаток на конец недели {} опускается ниже буфера {} — не хватает {}. Нужен рычаг: вытянуть выплату ВБ "
      "раньше, урезать изъятие или сдвинуть закупку. Откройте «Кассовый мост».",
      format_rub(week->closing_kopecks), format_rub(forecast.buffer_kopecks), format_rub(gap));
  notification.action_url = "/finances";
  // The metadata is an extra: if it cannot be written as JSON, the notification still goes out
  // with an empty text here.
  notification.metadata_json = json::write(metadata).value_or(std::string());
  notification.created_at = std::move(created_at);
  notification.seller_id = seller_id;
  return notification;
}

std::expected<CashGapAlertCounts, std::string> cash_bridge_check_alerts(app::AppState& state,
                                                                        const webview::AppHandle& handle) {
  // Both empty arguments select the default scenario. Without a forecast there is nothing to
  // judge, so this is the one failure the caller receives.
  auto forecast = compute_cash_bridge(std::nullopt, std::nullopt, state);
  if (!forecast) return std::unexpected(forecast.error());
  // Notifications are stamped in UTC like every other row of their table.
  const std::string stamp = time::format_rfc3339_utc_offset(time::active_clock().now().utc);
  CashGapAlertCounts counts;
  db::CriticalAlertTally tally;
  if (auto notification = build_cash_gap_alerts(*forecast, application_seller, stamp)) {
    const auto inserted = db::insert_notification(*state.db, *notification);
    // A failed insert does not end the check; the caller gets counts that leave it out.
    if (!inserted) fmt::print(stderr, "cash_gap alert insert failed: {}\n", inserted.error().message);
    // Only an answer of 1 is a new row. Another number, as for a breach already stored, leaves
    // `created` unchanged.
    if (inserted && *inserted == 1) ++counts.created;
    // The tally sees the outcome in every case, including a failed insert, and sorts out for
    // itself what counts as critical.
    tally.count(*notification, inserted);
  }
  counts.critical_created = tally.critical();
  // No payload means no event. The event's own result is dropped because the row is already stored
  // by then, and a failed send must not turn the check into an error.
  if (auto payload = tally.payload("check")) {
    (void)app::emit_event(handle, "cash_gap_critical_alerts_created", json::write(*payload).value_or("null"));
  }
  return counts;
}

}  // namespace quillon::cash_bridge

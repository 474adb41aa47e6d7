/*
 * Saves the day's localization index as a history row and turns the report into notifications. The
 * save runs in a fixed order: compute the report, upsert its row, read the history back, pick the
 * newest row of another date as the previous index, build the notifications and store them. The
 * builders only look at the report, that previous index and the values passed in, and answer
 * nothing when their condition does not hold. An error before the storing of notifications ends
 * the command, whereas a notification that cannot be stored does not.
 */
#include "app/logistics/localization_snapshot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "app/db/storage_errors.h"
#include "app/logistics/localization_commands.h"
#include "app/logistics/logistics_alerts.h"
#include "app/logistics/rounding.h"
#include "core/json/float_format.h"
#include "core/json/record.h"
#include "core/text/decimal_text.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::logistics {

const json::RecordTable& LocalizationSnapshotResult::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"LocalizationSnapshotResult", {
      field<&LocalizationSnapshotResult::snapshot_id>("snapshot_id"),
      field<&LocalizationSnapshotResult::notifications_created>("notifications_created"),
      field<&LocalizationSnapshotResult::notifications_critical_created>("notifications_critical_created"),
  }};
  return table;
}

namespace {

constexpr double warning_from = 1.1;
constexpr double critical_from = 1.3;
// A rise smaller than this is not told as a rise.
constexpr double noticeable_rise = 0.005;
// Used as the size check, the sort cut and the number in the alert's texts, so a change here
// carries through all of them.
constexpr std::size_t top_skus = 3;
constexpr double local_share_threshold_pct = 60;
constexpr std::int64_t application_seller = 1;
constexpr std::uint32_t history_days_read = 365;

std::string two_decimals(double value) { return text::decimal_comma(round_to(value, 2), 2); }

// False without a previous snapshot and for any fall. From 1.120 to 1.124 the rise of 0.004 is too
// small; without the threshold the title would tell of a rise between two numbers that both print
// with the same two decimals.
bool rose_noticeably(const LocalizationReport& report, const PreviousSnapshot& previous) {
  return previous.exists && report.localization_index - previous.localization_index >= noticeable_rise;
}

// Builds the JSON by hand: doubled braces are literal ones to fmt, and `prev_il` is the bare word
// null when there is no previous snapshot. The period end is the one free text here, so it is the
// one value that needs escaping.
std::string index_metadata(const LocalizationReport& report, const PreviousSnapshot& previous) {
  return fmt::format(R"({{"il":{},"prev_il":{},"period_end":"{}","markup_pct":{}}})",
                     json::format_float_plain(report.localization_index),
                     previous.exists ? json::format_float_plain(previous.localization_index) : "null",
                     escape_json_text(report.period_end), markup_pct(report.localization_index));
}

// Fills what all kinds share; the title, the body and the metadata are left to the builder.
db::NewNotification notification(std::string_view type, std::string_view severity, const LocalizationReport& report,
                                 std::string_view source_suffix, std::int64_t seller_id,
                                 std::string_view created_at) {
  db::NewNotification made;
  made.type = type;
  made.severity = severity;
  made.source_table = "localization";
  // The suffix keeps the kinds apart within one period end, so a warning and a distribution alert
  // of the same day have different source ids.
  made.source_id = fmt::format("{}:{}", report.period_end, source_suffix);
  made.action_url = "/logistics";
  made.created_at = created_at;
  made.seller_id = seller_id;
  return made;
}

// The newest row of another date: the rows come newest date first, then higher id.
PreviousSnapshot previous_of(const std::vector<analytics::LocalizationHistoryRow>& history, std::string_view date) {
  // The caller has already stored the report's own row, so that date must be skipped or the index
  // would be compared with itself. When the history holds no other date, `exists` stays false.
  const auto row = std::ranges::find_if(history, [&](const auto& row) { return row.computed_for_date != date; });
  if (row == history.end()) return {};
  return {true, row->localization_index};
}

}  // namespace

std::int32_t markup_pct(double localization_index) {
  const double markup = std::round((localization_index - 1.0) * 100.0);
  // NaN would pass through the clamp unchanged, so it is answered first.
  if (std::isnan(markup)) return 0;
  constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
  constexpr auto highest = std::numeric_limits<std::int32_t>::max();
  // Clamping comes before the cast because converting a double outside the target's range is
  // undefined in C++. An index of 1.127 gives 12.7, rounded to 13; one of 0.9 gives -10.
  return static_cast<std::int32_t>(std::clamp(markup, double{lowest}, double{highest}));
}

std::string escape_json_text(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    // The source is read once, character by character, so a backslash added here is not escaped
    // again: a"b becomes a\"b.
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::optional<db::NewNotification> build_localization_warning(const LocalizationReport& report,
                                                              const PreviousSnapshot& previous,
                                                              std::int64_t seller_id, std::string_view created_at) {
  const double il = report.localization_index;
  // The upper bound is open: 1.3 itself belongs to the critical alert, so the two never come from
  // one report. The negated form also sends NaN to the empty answer.
  if (!(il >= warning_from && il < critical_from)) return std::nullopt;
  db::NewNotification made =
      notification("localization_warning", "warning", report, "warning", seller_id, created_at);
  // The previous index is read only on the branch where a rise was found, which implies that it
  // exists.
  made.title = rose_noticeably(report, previous)
                   ? fmt::format("ИЛ вырос с {} до {}", two_decimals(previous.localization_index), two_decimals(il))
                   : fmt::format("ИЛ = {}", two_decimals(il));
  made.body = fmt::format(
      "Наценка на логистику +{}%. Распределите остатки по складам в регионах активного спроса.", markup_pct(il));
  made.metadata_json = index_metadata(report, previous);
  return made;
}

std::optional<db::NewNotification> build_localization_critical(const LocalizationReport& report,
                                                               const PreviousSnapshot& previous,
                                                               std::int64_t seller_id, std::string_view created_at) {
  const double il = report.localization_index;
  // Negated for the same reason as in the warning: NaN fails the comparison and raises nothing.
  if (!(il >= critical_from)) return std::nullopt;
  db::NewNotification made =
      notification("localization_critical", "critical", report, "critical", seller_id, created_at);
  made.title = fmt::format("🚨 ИЛ = {} — наценка на логистику +{}%", two_decimals(il), markup_pct(il));
  constexpr std::string_view advice = "Срочно распределите остатки по складам в регионах активного спроса.";
  // Here the title always gives the current index and the markup, so a rise is told in the body,
  // ahead of the advice.
  made.body = rose_noticeably(report, previous)
                  ? fmt::format("ИЛ вырос с {} до {}. {}", two_decimals(previous.localization_index),
                                two_decimals(il), advice)
                  : std::string(advice);
  made.metadata_json = index_metadata(report, previous);
  return made;
}

std::optional<db::NewNotification> build_distribution_index_alert(const LocalizationReport& report,
                                                                  std::int64_t seller_id,
                                                                  std::string_view created_at) {
  // With fewer SKUs there is no full top to judge; the check also keeps `begin() + top_skus` below
  // within the vector.
  if (report.per_sku.size() < top_skus) return std::nullopt;
  std::vector<const LocalizationSkuRow*> by_orders;
  for (const LocalizationSkuRow& row : report.per_sku) by_orders.push_back(&row);
  // `per_sku` comes ordered by contribution to the index, so the top by orders needs its own sort.
  // Pointers are sorted to leave the report as it is, and the stable sort keeps the larger
  // contribution first among equal order counts.
  std::ranges::stable_sort(by_orders, std::ranges::greater{}, [](const auto* row) { return row->orders; });
  // The comparison is strict and one SKU is enough to stop the alert: shares of 59.9, 40 and 10
  // raise it, shares of 60, 40 and 10 do not.
  const bool all_below = std::all_of(by_orders.begin(), by_orders.begin() + top_skus, [](const auto* row) {
    return row->local_share_pct < local_share_threshold_pct;
  });
  if (!all_below) return std::nullopt;
  db::NewNotification made =
      notification("distribution_index_pending", "warning", report, "irp_pending", seller_id, created_at);
  made.title = fmt::format("ИРП пенальти ожидается: топ-{} SKU имеют локализацию < {}%", top_skus,
                           local_share_threshold_pct);
  made.body = fmt::format(
      "{} SKU с наибольшим числом заказов имеют долю локальных заказов ниже {}%. В следующий понедельник "
      "пересчёт ИРП будет с пенальти к стоимости логистики.",
      top_skus, local_share_threshold_pct);
  made.metadata_json = fmt::format(R"({{"top_n":{},"threshold_pct":{},"period_end":"{}"}})", top_skus,
                                   json::format_float_plain(local_share_threshold_pct),
                                   escape_json_text(report.period_end));
  return made;
}

std::vector<db::NewNotification> build_localization_notifications(const LocalizationReport& report,
                                                                  const PreviousSnapshot& previous,
                                                                  std::int64_t seller_id,
                                                                  std::string_view created_at) {
  std::vector<db::NewNotification> built;
  // Elements of a braced list are const, so `made` is a copy on purpose: the move below takes from
  // that copy. At most two of the three hold a value, since the index alerts exclude each other.
  for (auto made : {build_localization_warning(report, previous, seller_id, created_at),
                    build_localization_critical(report, previous, seller_id, created_at),
                    build_distribution_index_alert(report, seller_id, created_at)}) {
    if (made) built.push_back(std::move(*made));
  }
  return built;
}

std::expected<LocalizationSnapshotResult, std::string> save_localization_snapshot(app::AppState& state,
                                                                                  const webview::AppHandle& app) {
  db::Database& database = *state.db;
  auto report = compute_localization_report(state);
  if (!report) return std::unexpected(std::move(report.error()));

  // The values are positional and must follow the field order of the history row. The counts are
  // cast because the report holds them unsigned and the braces refuse a narrowing conversion.
  const analytics::LocalizationHistoryRow snapshot{
      0,
      report->computed_at,
      report->computed_for_date,
      application_seller,
      report->localization_index,
      report->distribution_index_pct,
      static_cast<std::int64_t>(report->total_orders),
      static_cast<std::int64_t>(report->local_orders),
      static_cast<std::int64_t>(report->exception_orders),
      "computed",
  };
  auto snapshot_id =
      db::with_error_text(analytics::upsert_localization_index(database, snapshot), "Ошибка сохранения снапшота ИЛ: ");
  if (!snapshot_id) return std::unexpected(std::move(snapshot_id.error()));
  // The read comes after the upsert, so it may include the row just written. A previous snapshot
  // outside this window is not found, and the alerts then tell no rise.
  auto history = db::with_error_text(analytics::list_localization_history(database, history_days_read),
                                     "Ошибка чтения истории ИЛ: ");
  if (!history) return std::unexpected(std::move(history.error()));

  // One timestamp is shared by all notifications of the run.
  const std::string created_at = time::format_rfc3339_utc_offset(time::active_clock().now().utc);
  const auto notifications = build_localization_notifications(
      *report, previous_of(*history, report->computed_for_date), application_seller, created_at);
  const StoredAlerts stored =
      store_logistics_alerts(database, app, notifications, "localization", "save_snapshot");
  // The counts cover newly stored notifications only, so a repeated save on the same day can
  // return a snapshot id with zeros.
  return LocalizationSnapshotResult{*snapshot_id, stored.created, stored.critical_created};
}

std::expected<std::vector<analytics::LocalizationHistoryRow>, std::string> get_localization_history(
    std::uint32_t days_back, app::AppState& state) {
  return db::with_error_text(analytics::list_localization_history(*state.db, days_back), "Ошибка чтения истории ИЛ: ");
}

}  // namespace quillon::logistics

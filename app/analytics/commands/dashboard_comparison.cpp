#include "app/analytics/commands/dashboard_comparison.h"

#include "app/analytics/commands/period_days.h"
#include "app/db/database.h"
#include "app/db/storage_errors.h"
#include "core/json/record.h"
#include "core/time/calendar_day.h"

namespace quillon::analytics {

namespace {

struct DayRange {
  std::string from;
  std::string to;
};

// The period as long as date_from..date_to that ends the day before date_from.
std::expected<DayRange, std::string> preceding_period(std::string_view date_from, std::string_view date_to) {
  const auto first = time::parse_day(date_from);
  if (!first) return std::unexpected("Invalid date_from: " + first.error());
  const auto last = time::parse_day(date_to);
  if (!last) return std::unexpected("Invalid date_to: " + last.error());
  const time::CalendarDay prev_to = *first - std::chrono::days{1};
  auto to = time::day_text(prev_to);
  auto from = time::day_text(prev_to - (*last - *first));
  if (!from || !to) return std::unexpected(std::string(outside_calendar));
  return DayRange{std::move(*from), std::move(*to)};
}

}  // namespace

const json::RecordTable& DashboardComparison::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"DashboardComparison", {
      field<&DashboardComparison::prev_metrics>("prev_metrics"),
      field<&DashboardComparison::prev_analytics>("prev_analytics"),
      field<&DashboardComparison::data_min_date>("data_min_date"),
      field<&DashboardComparison::insufficient_data>("insufficient_data"),
  }};
  return table;
}

std::expected<DashboardComparison, std::string> load_dashboard_comparison(std::string date_from, std::string date_to,
                                                                          std::optional<std::int64_t> sku_id,
                                                                          app::AppState& state) {
  const auto prev = preceding_period(date_from, date_to);
  if (!prev) return std::unexpected(prev.error());
  db::Database& database = *state.db;
  auto range = db::with_error_text(get_metrics_date_range(database));
  if (!range) return std::unexpected(range.error());
  DashboardComparison comparison;
  comparison.data_min_date = range->min;
  // Both are "%Y-%m-%d" texts, so text order is day order.
  if (range->min.empty() || prev->from < range->min) {
    comparison.insufficient_data = true;
    return comparison;
  }
  auto metrics = db::with_error_text(list_normalized_metrics(database, prev->from, prev->to, sku_id));
  if (!metrics) return std::unexpected(metrics.error());
  auto funnel = db::with_error_text(list_latest_analytics(database, prev->from, prev->to));
  if (!funnel) return std::unexpected(funnel.error());
  comparison.prev_metrics = std::move(*metrics);
  comparison.prev_analytics = std::move(*funnel);
  return comparison;
}

}  // namespace quillon::analytics

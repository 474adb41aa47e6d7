/*
 * Works out the preceding period, checks the metric table's first day against it, and only then
 * reads that period's rows. The first step to fail ends the call with its text, so the caller gets
 * a complete comparison or an error. Too little data is a successful answer.
 */
#include "app/analytics/commands/dashboard_comparison.h"

#include "app/analytics/commands/preceding_period.h"
#include "app/db/database.h"
#include "app/db/storage_errors.h"
#include "core/json/record.h"

namespace quillon::analytics {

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
    // One uncovered day is enough: with a table starting 2024-03-10, a preceding period of
    // 2024-03-05 to 2024-03-14 stops here, since its partial rows would stand for fewer days than
    // the chosen period has.
    comparison.insufficient_data = true;
    return comparison;
  }
  auto metrics = db::with_error_text(list_normalized_metrics(database, prev->from, prev->to, sku_id));
  if (!metrics) return std::unexpected(metrics.error());
  auto funnel = db::with_error_text(list_latest_analytics(database, prev->from, prev->to));
  if (!funnel) return std::unexpected(funnel.error());
  // Moved in only after both reads succeeded, so neither list is returned without the other.
  comparison.prev_metrics = std::move(*metrics);
  comparison.prev_analytics = std::move(*funnel);
  return comparison;
}

}  // namespace quillon::analytics

#pragma once
// The dashboard's comparison (`load_dashboard_comparison`): the metric and funnel rows of the period
// of the same length that ends the day before the chosen one, the first day of the metric table,
// and whether the table reaches back far enough. The chosen period itself is the dashboard load's.
// It only reads; each read takes the database lock for itself, so a synchronisation writing in
// between can be seen by the later reads. Every failure is its text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/store/analytics_values.h"
#include "app/analytics/store/normalized_metrics.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::analytics {

struct DashboardComparison {
  std::vector<NormalizedMetricRow> prev_metrics;
  std::vector<AnalyticsRow> prev_analytics;
  std::string data_min_date;  // "" when the metric table is empty
  // The preceding period starts before the table's first day, or the table is empty; both lists
  // are then empty.
  bool insufficient_data = false;

  static const json::RecordTable& json_table();
};

// `date_from` and `date_to` are "%Y-%m-%d" days; a `date_to` before `date_from` is no error (the
// preceding period then ends before it starts and holds no rows). `sku_id` filters the metric
// rows only; the funnel rows are of every product.
std::expected<DashboardComparison, std::string> load_dashboard_comparison(std::string date_from, std::string date_to,
                                                                          std::optional<std::int64_t> sku_id,
                                                                          app::AppState& state);

}  // namespace quillon::analytics

#pragma once
// The dashboard's charts of a period: its metrics day by day, the conversions of its sales funnel
// day by day, the heat map of one metric a page of products at a time and its range of values.
// They only read, each under one hold of the database lock; storage failures are "Ошибка: " and
// the database's text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/reads/dashboard/day_series.h"
#include "app/analytics/reads/dashboard/heat_map.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::analytics {

// Of every product and the account, or of product `sku_id`.
std::expected<DaySeries, std::string> get_dashboard_series(std::string date_from, std::string date_to,
                                                           std::optional<std::int64_t> sku_id,
                                                           app::AppState& state);

// The "selected" funnel counts per business day that has a row of them.
struct FunnelDays {
  std::vector<std::string> dates;
  std::vector<double> views;
  std::vector<double> cart;
  std::vector<double> orders;

  static const json::RecordTable& json_table();
};

std::expected<FunnelDays, std::string> get_dashboard_conversions(std::string date_from, std::string date_to,
                                                                 std::optional<std::int64_t> sku_id,
                                                                 app::AppState& state);

std::expected<HeatMap, std::string> get_dashboard_heat_map(std::string date_from, std::string date_to,
                                                           std::string metric, app::AppState& state);

std::expected<HeatRange, std::string> get_dashboard_heat_range(std::string date_from, std::string date_to,
                                                               std::string metric, app::AppState& state);

std::expected<HeatRows, std::string> get_dashboard_heat_rows(std::string date_from, std::string date_to,
                                                             std::string metric, std::vector<std::int64_t> products,
                                                             app::AppState& state);

}  // namespace quillon::analytics

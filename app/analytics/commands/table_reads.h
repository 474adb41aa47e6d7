#pragma once
// The interface's thin table reads over the analytics store: each hands its arguments to the store's
// read and answers its rows or record, or "Ошибка: " and the database error's text. They only read.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/reads/geo_hierarchy.h"
#include "app/analytics/reads/order_patterns.h"
#include "app/analytics/store/analytics_values.h"
#include "app/analytics/store/campaign_stats.h"
#include "app/analytics/store/metric_help.h"
#include "app/analytics/store/normalized_metrics.h"
#include "app/analytics/store/stock_tables.h"
#include "app/analytics/store/stocks_products.h"
#include "app/state/app_state.h"

namespace quillon::analytics {

std::expected<std::vector<MetricHelpRow>, std::string> get_metrics_help(app::AppState& state);

// The period's arguments are the days `date_from` to `date_to`, both included.
std::expected<std::vector<CampaignStatRow>, std::string> get_campaign_stats(std::string date_from, std::string date_to,
                                                                            app::AppState& state);
// The campaign ids of the period's statistics, ascending: what the actions page lists.
std::expected<std::vector<std::int64_t>, std::string> get_campaign_ids(std::string date_from, std::string date_to,
                                                                       app::AppState& state);
std::expected<std::vector<StockPlanRow>, std::string> get_stocks_products(std::string date_from, std::string date_to,
                                                                          app::AppState& state);
std::expected<std::vector<StockSizeOfficeRow>, std::string> get_stocks_sizes_offices(std::string date_from,
                                                                                     std::string date_to,
                                                                                     app::AppState& state);
std::expected<std::vector<AnalyticsRow>, std::string> get_analytics(std::string date_from, std::string date_to,
                                                                    app::AppState& state);

// Of product `sku_id` when given, else of every product.
std::expected<OrdersDtStats, std::string> get_orders_dt_stats(std::string date_from, std::string date_to,
                                                              std::optional<std::int64_t> sku_id, app::AppState& state);
// The command `get_geo_hierarchy`; the drill-down's own name is taken by the read it wraps.
std::expected<GeoHierarchy, std::string> geo_hierarchy_command(std::string date_from, std::string date_to,
                                                               std::optional<std::int64_t> sku_id, std::string level,
                                                               std::optional<std::string> parent, app::AppState& state);

// The products of the dashboard's picker, as {"nm_id","name"}.
std::expected<std::vector<DashboardSku>, std::string> get_unique_skus(app::AppState& state);

}  // namespace quillon::analytics

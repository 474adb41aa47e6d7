/*
 * Passes each command's arguments to one read of the store, giving it the database held by the
 * application state. Apart from the geography read, each result goes through db::with_error_text,
 * which turns the store's error into the text these commands answer with. Nothing is checked,
 * reordered or cached here, so rules about dates and products belong to the reads. The functions
 * share no state but the database and can be called in any order.
 */
#include "app/analytics/commands/table_reads.h"

#include "app/analytics/store/stock_planning.h"
#include "app/db/database.h"
#include "app/db/storage_errors.h"

namespace quillon::analytics {

std::expected<std::vector<MetricHelpRow>, std::string> get_metrics_help(app::AppState& state) {
  return db::with_error_text(list_metrics_help(*state.db));
}

std::expected<std::vector<CampaignStatRow>, std::string> get_campaign_stats(std::string date_from, std::string date_to,
                                                                            app::AppState& state) {
  // The dates go on as text, unparsed, so a malformed or reversed period is left to the read to
  // answer.
  return db::with_error_text(list_campaign_stats(*state.db, date_from, date_to));
}

std::expected<std::vector<std::int64_t>, std::string> get_campaign_ids(std::string date_from, std::string date_to,
                                                                       app::AppState& state) {
  return db::with_error_text(list_campaign_ids(*state.db, date_from, date_to));
}

std::expected<std::vector<StockPlanRow>, std::string> get_stocks_products(std::string date_from, std::string date_to,
                                                                          app::AppState& state) {
  return db::with_error_text(list_stocks_products_with_rates(*state.db, date_from, date_to));
}

std::expected<std::vector<StockSizeOfficeRow>, std::string> get_stocks_sizes_offices(std::string date_from,
                                                                                     std::string date_to,
                                                                                     app::AppState& state) {
  return db::with_error_text(list_stocks_sizes_offices(*state.db, date_from, date_to));
}

std::expected<std::vector<AnalyticsRow>, std::string> get_analytics(std::string date_from, std::string date_to,
                                                                    app::AppState& state) {
  return db::with_error_text(list_latest_analytics(*state.db, date_from, date_to));
}

std::expected<OrdersDtStats, std::string> get_orders_dt_stats(std::string date_from, std::string date_to,
                                                              std::optional<std::int64_t> sku_id,
                                                              app::AppState& state) {
  // The optional goes on as it came: an absent product and product 0 stay different requests, and
  // folding one into the other here would change which rows are counted.
  return db::with_error_text(get_orders_dt_stats_query(*state.db, date_from, date_to, sku_id));
}

std::expected<GeoHierarchy, std::string> geo_hierarchy_command(std::string date_from, std::string date_to,
                                                               std::optional<std::int64_t> sku_id, std::string level,
                                                               std::optional<std::string> parent,
                                                               app::AppState& state) {
  // This read already reports its failure as text, so it is returned without db::with_error_text.
  // It also takes the database last, unlike the other reads here.
  return get_geo_hierarchy(date_from, date_to, sku_id, level, parent, *state.db);
}

std::expected<std::vector<DashboardSku>, std::string> get_unique_skus(app::AppState& state) {
  // The same read fills the product list in load_dashboard_data, so a change to it shows in both
  // answers.
  return db::with_error_text(list_dashboard_skus(*state.db));
}

}  // namespace quillon::analytics

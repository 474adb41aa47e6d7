/*
 * Answers the dashboard's questions about campaigns, stock and plans by running one read each on
 * the shared database connection. Every function has the same shape: with_connection lends the
 * connection to a lambda, the lambda calls the read, and with_error_text turns a storage failure
 * into text for the page. Nothing is kept between calls. The lambdas capture the parameters by
 * reference, which holds because the result is returned only after the read has finished.
 */
#include "app/analytics/commands/dashboard_advertising.h"

#include "app/db/database.h"
#include "app/db/storage_errors.h"

namespace quillon::analytics {

std::expected<std::vector<CampaignGroup>, std::string> get_dashboard_campaigns(std::string date_from,
                                                                               std::string date_to,
                                                                               app::AppState& state) {
  return db::with_error_text(state.db->with_connection(
      [&](sqlite::Connection& connection) { return read_campaign_groups(connection, date_from, date_to); }));
}

// The product and the campaign are independent filters: either, both or neither may be given. An
// absent one is passed on as absent, not replaced by a value such as 0, so its meaning is settled
// in read_campaign_days alone.
std::expected<CampaignDays, std::string> get_dashboard_campaign_days(std::string date_from, std::string date_to,
                                                                     std::optional<std::int64_t> sku_id,
                                                                     std::optional<std::int64_t> advert_id,
                                                                     app::AppState& state) {
  return db::with_error_text(state.db->with_connection([&](sqlite::Connection& connection) {
    return read_campaign_days(connection, date_from, date_to, sku_id, advert_id);
  }));
}

std::expected<StockDays, std::string> get_dashboard_stock_days(std::string date_from, std::string date_to,
                                                               std::optional<std::int64_t> sku_id,
                                                               app::AppState& state) {
  return db::with_error_text(state.db->with_connection(
      [&](sqlite::Connection& connection) { return read_stock_days(connection, date_from, date_to, sku_id); }));
}

std::expected<std::vector<PlanDaySum>, std::string> get_dashboard_plan_days(std::string date_from, std::string date_to,
                                                                           std::optional<std::int64_t> sku_id,
                                                                           app::AppState& state) {
  return db::with_error_text(state.db->with_connection(
      [&](sqlite::Connection& connection) { return read_plan_days(connection, date_from, date_to, sku_id); }));
}

}  // namespace quillon::analytics

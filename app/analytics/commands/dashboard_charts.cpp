/*
 * Serves the dashboard's charts, each from one read on the shared database connection, with
 * storage failures turned into text. The day series and the three heat map answers go to the page
 * as the reads return them. The conversions are the exception: their rows per day are turned here
 * into parallel columns.
 */
#include "app/analytics/commands/dashboard_charts.h"

#include "app/analytics/reads/dashboard/funnel_sums.h"
#include "app/db/database.h"
#include "app/db/storage_errors.h"
#include "core/json/record.h"

namespace quillon::analytics {

const json::RecordTable& FunnelDays::json_table() {
  using namespace json::fields;
  // Built on the first call and shared by all later ones. The strings are the keys in the JSON, so
  // renaming a member leaves the page's contract alone, while changing a string breaks it.
  static const json::RecordTable table{"FunnelDays", {
      field<&FunnelDays::dates>("dates"),
      field<&FunnelDays::views>("views"),
      field<&FunnelDays::cart>("cart"),
      field<&FunnelDays::orders>("orders"),
  }};
  return table;
}

std::expected<DaySeries, std::string> get_dashboard_series(std::string date_from, std::string date_to,
                                                           std::optional<std::int64_t> sku_id,
                                                           app::AppState& state) {
  return db::with_error_text(state.db->with_connection(
      [&](sqlite::Connection& connection) { return read_day_series(connection, date_from, date_to, sku_id); }));
}

std::expected<FunnelDays, std::string> get_dashboard_conversions(std::string date_from, std::string date_to,
                                                                 std::optional<std::int64_t> sku_id,
                                                                 app::AppState& state) {
  auto days = db::with_error_text(state.db->with_connection([&](sqlite::Connection& connection) {
    // The funnel is fixed to "selected"; the caller can choose only the days and the product.
    return read_funnel_days(connection, date_from, date_to, "selected", sku_id);
  }));
  if (!days) return std::unexpected(days.error());
  FunnelDays answer;
  // One push to each column per day keeps the four vectors equally long, with index i meaning the
  // same day in all. A second day with 120 views, 12 in the cart and 3 orders ends up at index 1
  // of each. A day without a row leaves no gap or zero, and no rows at all give four empty
  // columns, not a failure.
  for (FunnelDay& day : *days) {
    answer.dates.push_back(std::move(day.date));
    answer.views.push_back(day.counts.views);
    answer.cart.push_back(day.counts.cart);
    answer.orders.push_back(day.counts.orders);
  }
  return answer;
}

// The metric's name is passed on unchecked, here and in the two reads below, so which names are
// accepted is decided by the heat map reads.
std::expected<HeatMap, std::string> get_dashboard_heat_map(std::string date_from, std::string date_to,
                                                           std::string metric, app::AppState& state) {
  return db::with_error_text(state.db->with_connection(
      [&](sqlite::Connection& connection) { return read_heat_map(connection, date_from, date_to, metric); }));
}

std::expected<HeatRange, std::string> get_dashboard_heat_range(std::string date_from, std::string date_to,
                                                               std::string metric, app::AppState& state) {
  return db::with_error_text(state.db->with_connection(
      [&](sqlite::Connection& connection) { return read_heat_range(connection, date_from, date_to, metric); }));
}

// Limits the heat map to the listed products. The list goes to the read as given, with no sorting
// or removal of duplicates here.
std::expected<HeatRows, std::string> get_dashboard_heat_rows(std::string date_from, std::string date_to,
                                                             std::string metric, std::vector<std::int64_t> products,
                                                             app::AppState& state) {
  return db::with_error_text(state.db->with_connection([&](sqlite::Connection& connection) {
    return read_heat_rows(connection, date_from, date_to, metric, products);
  }));
}

}  // namespace quillon::analytics

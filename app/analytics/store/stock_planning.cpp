#include "app/analytics/store/stock_planning.h"

#include <algorithm>
#include <optional>

#include "core/sqlite/record_row.h"

namespace quillon::analytics {
namespace {

// Each constant has its own statement, as it is read: a failure gives the default.
double constant_or(sqlite::Connection& connection, std::string_view sql, double fallback) {
  auto value = connection.query_one(sql, {}, sqlite::first_column<double>);
  return value ? *value : fallback;
}

// The snapshot's 13 stored columns, then the two window figures, read into the computed fields
// they feed until the plan is computed: the order count into `orders_per_day`, the buyout rate
// (NULL without ordered units) into `buyout_rate_30d`; the other computed fields start at 0.
constexpr std::string_view snapshots_sql =
    "SELECT sp.date, sp.nm_id, sp.product_name, sp.subject_name, sp.brand_name, sp.vendor_code, "
    "sp.stock_count, sp.stock_sum, sp.orders_count, sp.orders_sum, sp.buyout_count, sp.buyout_sum, "
    "sp.buyout_percent, "
    "(SELECT COUNT(*) FROM orders o WHERE o.nm_id = sp.nm_id AND o.date >= date(sp.date, '-30 days') "
    "AND o.date <= sp.date AND o.is_cancel = 0) AS orders_for_30d, "
    "0.0, 0.0, 0.0, "
    "(SELECT CAST(SUM(CASE WHEN nm.metric = 'выкупы_шт' THEN nm.value ELSE 0 END) AS REAL) / "
    "NULLIF(SUM(CASE WHEN nm.metric = 'заказы_шт' THEN nm.value ELSE 0 END), 0) "
    "FROM normalized_metrics nm WHERE nm.product_id = sp.nm_id AND nm.metric IN ('выкупы_шт', 'заказы_шт') "
    "AND nm.date >= date(sp.date, '-30 days') AND nm.date <= sp.date) AS rate_30d, "
    "0.0, 0.0 "
    "FROM stocks_products sp WHERE sp.date >= ?1 AND sp.date <= ?2 ORDER BY sp.date, sp.nm_id";

// Below this many orders in the window the product's own buyout rate is not trusted.
constexpr double fewest_orders_for_own_rate = 5;

void plan(StockPlanRow& row, const PlanningConstants& constants) {
  const double orders_for_30d = row.orders_per_day;
  const std::optional<double> rate_30d = row.buyout_rate_30d;
  const double lead = constants.logistics_leadtime_days;
  const double horizon = constants.planning_horizon_days;

  const double d = orders_for_30d / 30;
  double rate = 1;
  row.buyout_rate_30d.reset();
  if (rate_30d && orders_for_30d >= fewest_orders_for_own_rate) {
    rate = std::clamp(*rate_30d, 0.0, 1.0);
    row.buyout_rate_30d = rate;
  }
  row.orders_per_day = d;
  row.days_left = d > 0 ? static_cast<double>(row.stock_count) / d : 9999;
  row.days_till_order = row.days_left - lead;
  // During the first `returning` days of the span every order counts as demand: returned units
  // are not yet back on sale. For the rest only the bought-out share does.
  const double returning = std::min(std::max(horizon + lead, 0.0), std::max(constants.return_processing_days, 0.0));
  row.supply_plan =
      std::max(0.0, (horizon + lead - returning) * rate * d + d * returning - static_cast<double>(row.stock_count));
  row.adjusted_orders_per_day = rate * d;
  row.return_processing_days = constants.return_processing_days;
}

}  // namespace

PlanningConstants read_planning_constants(sqlite::Connection& connection) {
  const PlanningConstants defaults;
  return PlanningConstants{
      constant_or(connection, "SELECT value FROM global_constants WHERE key = 'logistics_leadtime_days'",
                  defaults.logistics_leadtime_days),
      constant_or(connection, "SELECT value FROM global_constants WHERE key = 'planning_horizon_days'",
                  defaults.planning_horizon_days),
      constant_or(connection, "SELECT value FROM global_constants WHERE key = 'return_processing_days'",
                  defaults.return_processing_days),
  };
}

std::expected<std::vector<StockPlanRow>, sqlite::Error> list_stocks_products_with_rates(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to) {
  const PlanningConstants constants = read_planning_constants(connection);
  auto rows = connection.query_rows(snapshots_sql, {date_from, date_to}, sqlite::read_record<StockPlanRow>);
  if (!rows) return rows;
  for (StockPlanRow& row : *rows) plan(row, constants);
  return rows;
}

std::expected<std::vector<StockPlanRow>, sqlite::Error> list_stocks_products_with_rates(
    db::Database& database, std::string_view date_from, std::string_view date_to) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return list_stocks_products_with_rates(connection, date_from, date_to);
  });
}

}  // namespace quillon::analytics

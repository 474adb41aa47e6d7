#pragma once
// Stock planning: for each product and stock snapshot day of a period, how long the stock lasts,
// when to order the next supply and how many units it should hold, from the not-cancelled orders
// and the buyout rate of the 31 days ending on the snapshot day and three planning constants kept
// among the global constants.
//
// The windows of all rows are summed from one read of the orders' days and one of the two unit
// metrics' days (through their covering indexes), not a pair of statements per row.
//
// It comes in two forms: on the `Database`, taking its lock once for the constants and the rows
// (so both belong to one state of the database), and on a connection whose lock the caller
// already holds. A constant that is missing or unreadable takes its default silently; a failing
// read of the snapshots returns its error and no rows.

#include <expected>
#include <string_view>
#include <vector>

#include "app/analytics/store/stocks_products.h"
#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// The planning constants and their defaults.
struct PlanningConstants {
  double logistics_leadtime_days = 14;  // L: from ordering a supply until it is in the warehouse
  double planning_horizon_days = 30;    // H: how many days of sales the next supply covers
  double return_processing_days = 14;   // R: how long a returned unit is not on sale
};

// The constants as stored, each falling back to its default.
PlanningConstants read_planning_constants(sqlite::Connection& connection);

// Fills the seven computed fields of rows whose 13 stored fields are read, in place.
std::expected<void, sqlite::Error> plan_stock_rows(sqlite::Connection& connection, std::vector<StockPlanRow>& rows);

// The 20-field rows of the snapshots dated `date_from` to `date_to` (both included), ordered by
// date, nm_id.
std::expected<std::vector<StockPlanRow>, sqlite::Error> list_stocks_products_with_rates(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to);
std::expected<std::vector<StockPlanRow>, sqlite::Error> list_stocks_products_with_rates(
    db::Database& database, std::string_view date_from, std::string_view date_to);

}  // namespace quillon::analytics

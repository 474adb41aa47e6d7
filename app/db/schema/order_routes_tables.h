#pragma once
// The orders' routes of each day, kept by triggers as orders are written, so that the logistics
// page reads a quarter of a large seller's orders for what their routes of each day cost:
// - `order_route_days`: per day, product, shipping warehouse and buyer's district, in that order,
//   the number of the orders (`orders_geo`) that are not cancelled and go to Russia or to no country
//   named: the rows the routes read selects (app/analytics/reads/logistics_queries.cpp), grouped. A
//   route of no order is not stored.
// An order written counts in its route; one deleted, or changed in a column of its route or of that
// condition, leaves the route it counted in and counts in the one it names now.
//
// The routes are kept with the row counts (row_counts_tables.h): made, counted from the rows a day at
// a time, dropped and emptied together with their triggers.

#include <string>
#include <string_view>

namespace quillon::db::schema {

// Creates the table, empty.
extern const std::string_view order_routes_tables;
// Counts the orders' routes of one day (?1) again.
extern const std::string_view order_routes_recount[2];

// The triggers' names and the statements that create them.
extern const std::string_view order_routes_trigger_names[3];
std::string order_routes_triggers();

}  // namespace quillon::db::schema

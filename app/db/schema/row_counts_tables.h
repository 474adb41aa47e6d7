#pragma once
// Counts of rows kept by triggers as rows are written, so that a page counts a year of them at once:
// of the two largest tables the data page browses,
// - `stock_size_day_rows`: the rows of `stocks_sizes_offices` of each day;
// - `analytics_fetch_days`: the rows of `analytics` of each business day and fetch day, which also
//   tells each business day's fetches without a read of the table;
// - `analytics_day_keys`: the keys (product, period, metric) of each business day, each once
//   whatever the number of its fetches: the rows `get_analytics` answers, its latest of each key;
// - with them, read by their triggers, the funnel's sums (funnel_sums_tables.h);
// and the orders of each day's routes (`order_route_days`), which the logistics page reads
// (order_routes_tables.h).
// Every writer of the tables, whichever program, goes through the triggers; a key's count is told
// by the look-up of the same key at the business day's other fetches, through the table's unique
// key.
//
// Created at the open that finds them or one of their triggers missing, together with their
// triggers and counted from the rows in one transaction: a vault of an earlier version counts its
// rows then, once, and so does one whose counted table a migration rebuilt (which drops the
// triggers). A failure leaves them missing, and the pages read the rows themselves.

#include <expected>
#include <string_view>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::db::schema {

std::expected<void, sqlite::Error> keep_row_counts(sqlite::Connection& connection);

// Empties `table` at once, inside the caller's transaction: a counted table with its counts, its
// triggers (which would follow the deletion row by row) dropped for it and made again.
std::expected<void, sqlite::Error> empty_counted_table(sqlite::Connection& connection, std::string_view table);

}  // namespace quillon::db::schema

#pragma once
// Counts of rows kept by triggers as rows are written, so that a page counts a year of them at once.
// Of the tables the data page browses:
// - `stock_size_day_rows` and `stock_product_day_rows`: the rows of `stocks_sizes_offices` and of
//   `stocks_products` of each day;
// - `campaign_day_groups`: the rows the page lists of `campaign_stats` of each day, one a campaign,
//   product and product name, whatever the number of its placements;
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
// Created empty, with their triggers, at the open that finds them or one of their triggers missing, in
// one transaction: a vault of an earlier version gets them then, once, and so does one whose counted
// table a migration rebuilt (which drops the triggers). Where the counted table holds rows, its counts
// are owed (`row_counts_owed`, with a token of that open) until its rows are counted a part at a time,
// a day or business day a transaction, while the window is open (app/db/owed_row_counts.h); the
// triggers count what is written meanwhile. Counts that are missing or owed are not read: the
// pages read the rows themselves.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::db::schema {

std::expected<void, sqlite::Error> keep_row_counts(sqlite::Connection& connection);

// Whether the table of counts `kept` holds the counts of every row: made, and owed no more.
std::expected<bool, sqlite::Error> row_counts_kept(sqlite::Connection& connection, std::string_view kept);

// A counted table whose counts an open made and whose rows are still to be counted.
struct OwedRowCounts {
  std::string counted;
  std::int64_t token = 0;  // of the open that made them

  static const json::RecordTable& json_table();
};
std::expected<std::vector<OwedRowCounts>, sqlite::Error> owed_row_counts(sqlite::Connection& connection);

// The days `counted`'s rows lie on, none without rows: its first and the number from it to its last.
struct RowCountSpan {
  std::string first;
  std::int64_t days = 0;

  static const json::RecordTable& json_table();
};
std::expected<std::optional<RowCountSpan>, sqlite::Error> row_count_span(sqlite::Connection& connection,
                                                                         std::string_view counted);

// A part of the rows (a day, or a business day of the funnel) and its place in the span, from 1.
struct RowCountPart {
  std::string key;
  std::int64_t day = 0;

  static const json::RecordTable& json_table();
};
// The span's first part, or the one after `after`, by a seek of the day's index; none after the last.
// Each is counted again in a transaction of its own by recount_part.
std::expected<std::optional<RowCountPart>, sqlite::Error> next_row_count_part(sqlite::Connection& connection,
                                                                              std::string_view counted,
                                                                              const RowCountSpan& span,
                                                                              const std::optional<std::string>& after);
std::expected<void, sqlite::Error> recount_part(sqlite::Connection& connection, std::string_view counted,
                                                std::string_view part);
// The counts whole: owed no more, unless another open (of another file) owes them since.
std::expected<void, sqlite::Error> settle_row_counts(sqlite::Connection& connection, const OwedRowCounts& owed);

// Empties `table` at once, inside the caller's transaction: a counted table with its counts, its
// triggers (which would follow the deletion row by row) dropped for it and made again.
std::expected<void, sqlite::Error> empty_counted_table(sqlite::Connection& connection, std::string_view table);

}  // namespace quillon::db::schema

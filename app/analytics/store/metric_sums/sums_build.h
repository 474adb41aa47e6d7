#pragma once
// Building the kept sums of `normalized_metrics` from its rows, month by month. A build runs once a
// vault that has none is open (app/startup/metric_sums_start.h), for the months a deletion of
// days reaches, and for the days whose rows changed behind the sums' back.
//
// Every operation runs on a connection whose lock the caller holds, inside the caller's
// transaction: what it writes must commit with what it follows.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// The months ("YYYY-MM") that the table's rows fall in, in order.
std::expected<std::vector<std::string>, sqlite::Error> months_with_rows(sqlite::Connection& connection);

// The cells of the months first_month to last_month, again from their rows: the months' cells go,
// then every row of the months is added.
std::expected<void, sqlite::Error> rebuild_sums_of_months(sqlite::Connection& connection, std::string_view first_month,
                                                          std::string_view last_month);

// The sums' tables, made where the database has none or has them of the first form (a file
// reopened after the import of an earlier version's archive, without the schema set-up).
std::expected<void, sqlite::Error> prepare_sums_tables(sqlite::Connection& connection);

// Every cell goes (a build from the start), or those of the months after `month` (a build that
// goes on after it).
std::expected<void, sqlite::Error> remove_sums_after(sqlite::Connection& connection, std::string_view month);

// After the rows dated date_from to date_to went: the sums of the months the span reaches, built
// again. Nothing while the sums are not kept.
std::expected<void, sqlite::Error> rebuild_sums_of_span(sqlite::Connection& connection, std::string_view date_from,
                                                        std::string_view date_to);

// The check of the kept day sums against the rows at start, a day at a time: the days of a month
// that hold rows or day sums, the months of the day sums, and whether a day's rows differ from its
// day sums (rows written, changed or deleted past the sums, by another program): per metric, in
// the number of rows or in their sum of values by more than 1e-9 of the sum of their sizes.
std::expected<std::vector<std::string>, sqlite::Error> days_of_month(sqlite::Connection& connection,
                                                                    std::string_view month);
std::expected<std::vector<std::string>, sqlite::Error> months_with_kept_days(sqlite::Connection& connection);
std::expected<bool, sqlite::Error> day_differs(sqlite::Connection& connection, std::string_view day);

}  // namespace quillon::analytics

#pragma once
// Building the kept sums of `normalized_metrics` from its rows, month by month. A build runs at the
// start of a vault that has none (app/startup/metric_sums_start.h), for the months a deletion of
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

// Every cell goes (a build from the start), or those of the months after `month` (a build that
// goes on after it).
std::expected<void, sqlite::Error> remove_sums_after(sqlite::Connection& connection, std::string_view month);

// After the rows dated date_from to date_to went: the sums of the months the span reaches, built
// again. Nothing while the sums are not kept.
std::expected<void, sqlite::Error> rebuild_sums_of_span(sqlite::Connection& connection, std::string_view date_from,
                                                        std::string_view date_to);

// The integrity check of the kept sums against the rows they sum: the days whose number of rows
// differs between the two, in order (rows written or deleted past the sums, by another program).
std::expected<std::vector<std::string>, sqlite::Error> days_whose_counts_differ(sqlite::Connection& connection);

}  // namespace quillon::analytics

#pragma once
// The sums of the funnel rows (`analytics`) kept by triggers as rows are written, so that the
// dashboard reads a year of a large seller's funnel for what its days cost:
// - `analytics_day_sums`: per period, business day and metric, the number of keys (products) and
//   the sum over them of each key's value at its latest fetch — the rows of
//   list_latest_analytics (app/analytics/store/analytics_values.h), summed. A cell of no key is
//   not stored.
// A row written, deleted, moved or given another value changes its cell only where it is, or was,
// its key's latest fetch, by the difference to the key's value at the latest of its other fetches,
// each found as the row counts find a key (app/db/schema/row_counts_tables.h): each fetch day of the
// business day, then the key's row of that fetch through the table's unique key. The funnel's
// counts are whole numbers, so that these sums are the very sums a grouping of the rows gives.
//
// The sums are kept with the row counts of the table, which they read: made, dropped and emptied
// together with them (row_counts_tables.h).

#include <string>
#include <string_view>

namespace quillon::db::schema {

// Creates the table, empty.
extern const std::string_view funnel_sums_tables;
// Sums the rows of one business day (?1) again, by the fetch days of the row counts counted before.
extern const std::string_view funnel_sums_recount[2];

// The triggers' names and the statements that create them.
extern const std::string_view funnel_sums_trigger_names[3];
std::string funnel_sums_triggers();

}  // namespace quillon::db::schema

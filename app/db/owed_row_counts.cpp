/*
 * Pays off the owed counts table by table. list_owed reads the debts and their spans once,
 * count_next_part then walks a table's parts by passing back the key of the part before, and
 * settle_row_counts closes the table in a hold of its own. Between holds only that key is carried
 * along.
 */
#include "app/db/owed_row_counts.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/db/schema/row_counts_tables.h"

namespace quillon::db {
namespace {

struct OwedSpan {
  schema::OwedRowCounts owed;
  std::optional<schema::RowCountSpan> span;  // none: no rows
};

// What is owed, with the days of each, as one hold sees them.
std::expected<std::vector<OwedSpan>, sqlite::Error> list_owed(Database& database) {
  return database.with_connection([](sqlite::Connection& connection) -> std::expected<std::vector<OwedSpan>, sqlite::Error> {
    auto owed = schema::owed_row_counts(connection);
    if (!owed) return std::unexpected(owed.error());
    std::vector<OwedSpan> listed;
    for (schema::OwedRowCounts& counts : *owed) {
      auto span = schema::row_count_span(connection, counts.counted);
      if (!span) return std::unexpected(span.error());
      listed.push_back({std::move(counts), std::move(*span)});
    }
    return listed;
  });
}

// Counts the next part after `after` again under one hold; none after the last.
std::expected<std::optional<schema::RowCountPart>, sqlite::Error> count_next_part(Database& database,
                                                                                  const OwedSpan& counts,
                                                                                  const std::optional<std::string>& after) {
  // Finding the part and recounting it share one hold, so no other user of the Database can change
  // the rows between the two steps.
  return database.with_connection(
      [&](sqlite::Connection& connection) -> std::expected<std::optional<schema::RowCountPart>, sqlite::Error> {
        auto part = schema::next_row_count_part(connection, counts.owed.counted, *counts.span, after);
        // An error and the none that ends a table both go back unchanged.
        if (!part || !*part) return part;
        if (auto counted = schema::recount_part(connection, counts.owed.counted, (*part)->key); !counted) {
          return std::unexpected(counted.error());
        }
        return part;
      });
}

}  // namespace

std::expected<bool, sqlite::Error> count_owed_rows(Database& database, const OwedCountsProgress& progress,
                                                   const time::CancelFlag* stop) {
  auto owed = list_owed(database);
  if (!owed) return std::unexpected(owed.error());
  std::int64_t total = 0;
  // A table without rows adds 0: spans of 30 days, none and 12 days give a total of 42.
  for (const OwedSpan& counts : *owed) total += counts.span ? counts.span->days : 0;
  std::int64_t before = 0;  // the days of the tables counted before
  for (const OwedSpan& counts : *owed) {
    // Without a span the loop is skipped, yet the table is still settled below.
    for (std::optional<std::string> after; counts.span;) {
      if (stop && stop->is_set()) return false;
      auto part = count_next_part(database, counts, after);
      if (!part) return std::unexpected(part.error());
      if (!*part) break;
      // `day` counts within its own table, so day 5 of a table that follows 30 counted days is
      // told as 35.
      if (progress) progress(before + (*part)->day, total);
      after = std::move((*part)->key);
    }
    if (counts.span) before += counts.span->days;
    // Reached only when no part is left, since a stop or an error returns earlier and leaves the
    // debt standing.
    auto settled = database.with_connection(
        [&](sqlite::Connection& connection) { return schema::settle_row_counts(connection, counts.owed); });
    if (!settled) return std::unexpected(settled.error());
  }
  return true;
}

}  // namespace quillon::db

#include "app/raw/day_replacement.h"

#include <algorithm>

#include <fmt/format.h>

namespace quillon::raw {
namespace {

// The texts that begin with a day are those from the day up to the day with its last byte raised.
std::string day_end(std::string_view day) {
  std::string end(day);
  ++end.back();
  return end;
}

std::string delete_sql(const DayColumn& column) {
  return fmt::format("DELETE FROM {0} WHERE seller_id = ?1 AND {1} >= ?2 AND {1} < ?3{2}{3}", column.table,
                     column.column, column.returning.empty() ? "" : " RETURNING ", column.returning);
}

}  // namespace

bool DayReplacement::keeps(std::string_view day) const {
  return std::ranges::any_of(kept_, [&](const AskedDays& asked) { return asked.contains(day); });
}

std::expected<void, sqlite::Error> DayReplacement::empty(sqlite::Connection& connection, std::int64_t seller,
                                                         const std::set<std::string>& days,
                                                         const DeletedRow& deleted) {
  if (column_.table.empty()) return {};
  const std::string sql = delete_sql(column_);
  for (const std::string& day : days) {
    if (day.empty() || emptied_.contains(day) || keeps(day)) continue;
    const std::string end = day_end(day);
    // The deleted rows are seen while their statement steps.
    auto ran = connection.visit_rows(
        sql, {seller, day, end},
        [&](const sqlite::Row& row) -> std::expected<bool, sqlite::Error> {
          if (!deleted) return true;
          if (auto seen = deleted(row); !seen) return std::unexpected(std::move(seen.error()));
          return true;
        },
        [](bool) {});
    if (!ran) return std::unexpected(std::move(ran.error()));
    emptied_.insert(day);
  }
  return {};
}

}  // namespace quillon::raw

/*
 * Divides a period between kept month cells and single rows. plan_period_cells turns both dates
 * into month counts, asks the database which days each end month has stored, and moves an end
 * month that the period cuts into out of the month run and into row_days. When the cells cannot be
 * used, the whole period becomes one run of rows.
 */
#include "app/analytics/reads/dashboard/period_cells.h"

#include <charconv>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/sums_state.h"

namespace quillon::analytics {
namespace {

// The month of a "YYYY-MM-DD" text as a count of months; none for another text.
std::optional<int> month_count(std::string_view date) {
  // Only the year and month are parsed; the two day characters are not looked at.
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  int year = 0;
  int month = 0;
  if (std::from_chars(date.data(), date.data() + 4, year).ptr != date.data() + 4) return std::nullopt;
  if (std::from_chars(date.data() + 5, date.data() + 7, month).ptr != date.data() + 7) return std::nullopt;
  if (month < 1 || month > 12) return std::nullopt;
  // January counts as 0 within its year, so neighbouring months differ by one across a year's end:
  // 2024-12 gives 24299 and 2025-01 gives 24300.
  return year * 12 + month - 1;
}

// The inverse of month_count. The zero padding matters because months are compared as text.
std::string month_text(int count) { return fmt::format("{:04}-{:02}", count / 12, count % 12 + 1); }

using StoredDays = std::pair<std::optional<std::string>, std::optional<std::string>>;

// The first and last stored day of `month`, as its day cells hold them.
std::expected<StoredDays, sqlite::Error> stored_days(sqlite::Connection& connection, const std::string& month) {
  // As text, "-31" sorts at or after each day of a month, so shorter months need no case of their
  // own. The aggregates return one row even for a month without days, with both columns null.
  return connection.query_one(
      "SELECT min(date), max(date) FROM metric_day_sums WHERE date >= ?1 AND date <= ?2", {month + "-01", month + "-31"},
      [](const sqlite::Row& row) -> std::expected<StoredDays, sqlite::Error> {
        auto first = row.get<std::optional<std::string>>(0);
        if (!first) return std::unexpected(first.error());
        auto last = row.get<std::optional<std::string>>(1);
        if (!last) return std::unexpected(last.error());
        return StoredDays{std::move(*first), std::move(*last)};
      });
}

// Whether every stored day of `month` lies in the period.
std::expected<bool, sqlite::Error> held_whole(sqlite::Connection& connection, const std::string& month,
                                              std::string_view date_from, std::string_view date_to) {
  auto days = stored_days(connection, month);
  if (!days) return std::unexpected(days.error());
  // A month with nothing stored has no rows to miss. min and max are null together, so this check
  // also covers the dereference of second below.
  if (!days->first) return true;
  return *days->first >= date_from && *days->second <= date_to;
}

// Leaves the default months "1" and "0" in place, which has_months() reads as none.
PeriodCells rows_only(std::string_view date_from, std::string_view date_to) {
  PeriodCells cells;
  cells.row_days.push_back({std::string(date_from), std::string(date_to)});
  return cells;
}

}  // namespace

std::expected<PeriodCells, sqlite::Error> plan_period_cells(sqlite::Connection& connection, std::string_view date_from,
                                                            std::string_view date_to) {
  auto state = read_sums_state(connection);
  if (!state) return std::unexpected(state.error());
  const auto first = month_count(date_from);
  const auto last = month_count(date_to);
  if (state->kept != SumsKept::yes || !first || !last || *first > *last) return rows_only(date_from, date_to);
  PeriodCells cells{month_text(*first), month_text(*last), {}};
  auto first_whole = held_whole(connection, cells.first_month, date_from, date_to);
  if (!first_whole) return std::unexpected(first_whole.error());
  // A single month cut by the period must leave here: the two blocks below would each add a run of
  // its days, and the overlap would be counted twice.
  if (*first == *last) return *first_whole ? cells : rows_only(date_from, date_to);
  auto last_whole = held_whole(connection, cells.last_month, date_from, date_to);
  if (!last_whole) return std::unexpected(last_whole.error());
  // For 2025-01-15 to 2025-02-10 with both ends cut, the runs are 01-15 to 01-31 and 02-01 to
  // 02-10; first_month becomes 2025-02 and last_month 2025-01, so no month is left.
  if (!*first_whole) {
    cells.row_days.push_back({std::string(date_from), cells.first_month + "-31"});
    cells.first_month = month_text(*first + 1);
  }
  if (!*last_whole) {
    cells.row_days.push_back({cells.last_month + "-01", std::string(date_to)});
    cells.last_month = month_text(*last - 1);
  }
  return cells;
}

}  // namespace quillon::analytics

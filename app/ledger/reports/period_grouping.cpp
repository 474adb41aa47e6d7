/*
 * Supplies the period labels of the reports as SQL expressions, lists the labels that occur in a
 * range, and maps each label to its column index.
 */
#include "app/ledger/reports/period_grouping.h"

#include <fmt/format.h>

namespace quillon::ledger {

std::string_view dds_period_expr(std::string_view group_by) {
  // SQLite's '%w' counts Sunday as 0, so (w + 6) % 7 is the number of days since Monday: Sunday
  // 2024-03-10 goes back 6 days to 2024-03-04, and a Monday goes back 0.
  if (group_by == "week") return "date(date, '-' || ((CAST(strftime('%w', date) AS INTEGER) + 6) % 7) || ' days')";
  if (group_by == "quarter") return "printf('%s-Q%d', substr(date,1,4), (CAST(substr(date,6,2) AS INTEGER)-1)/3 + 1)";
  if (group_by == "year") return "substr(date,1,4)";
  return "substr(date,1,7)";
}

std::expected<std::vector<std::string>, sqlite::Error> paid_periods(sqlite::Connection& connection,
                                                                    std::string_view period_expr,
                                                                    std::string_view from, std::string_view to) {
  const std::string sql = fmt::format(
      "SELECT DISTINCT {} AS p FROM dds_transactions WHERE date >= ?1 AND date <= ?2 AND payment_status = 'paid' "
      "ORDER BY p ASC",
      period_expr);
  return connection.query_rows(sql, {from, to}, sqlite::first_column<std::string>);
}

std::map<std::string, std::size_t> period_positions(const std::vector<std::string>& periods) {
  std::map<std::string, std::size_t> positions;
  // Labels must be distinct, as paid_periods returns them; emplace would keep the first index of a
  // repeated one.
  for (std::size_t i = 0; i < periods.size(); ++i) positions.emplace(periods[i], i);
  return positions;
}

}  // namespace quillon::ledger

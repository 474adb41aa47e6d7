/*
 * Reads stock totals per day from SQLite into three parallel vectors and adds a row count for the
 * whole period. read_stock_days runs its two queries in turn and returns the first error, so a
 * failed read never yields a partly filled result.
 */
#include "app/analytics/reads/dashboard/stock_days.h"

#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {
namespace {

struct StockDay {
  std::string date;
  std::int64_t stock_count = 0;
  double stock_sum = 0;
};

// Columns are taken by position, so the order here must follow the SELECT list in read_stock_days.
std::expected<StockDay, sqlite::Error> read_day(const sqlite::Row& row) {
  auto date = row.get<std::string>(0);
  if (!date) return std::unexpected(date.error());
  auto count = row.get<std::int64_t>(1);
  if (!count) return std::unexpected(count.error());
  auto sum = row.get<double>(2);
  if (!sum) return std::unexpected(sum.error());
  return StockDay{std::move(*date), *count, *sum};
}

}  // namespace

const json::RecordTable& StockDays::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"StockDays", {
      field<&StockDays::dates>("dates"),
      field<&StockDays::stock_count>("stock_count"),
      field<&StockDays::stock_sum>("stock_sum"),
      field<&StockDays::rows>("rows"),
  }};
  return table;
}

std::expected<StockDays, sqlite::Error> read_stock_days(sqlite::Connection& connection, std::string_view date_from,
                                                        std::string_view date_to, std::optional<std::int64_t> sku_id) {
  StockDays days;
  // A null ?3 matches all products. Days without a matching row are left out, not filled with 0,
  // and one push per vector and day keeps equal indexes on the same day.
  auto visited = connection.visit_rows(
      "SELECT date, SUM(stock_count), SUM(stock_sum) FROM stocks_products WHERE date >= ?1 AND date <= ?2 "
      "AND (?3 IS NULL OR nm_id = ?3) GROUP BY date ORDER BY date",
      {date_from, date_to, sku_id}, read_day, [&](const StockDay& day) {
        days.dates.push_back(day.date);
        days.stock_count.push_back(day.stock_count);
        days.stock_sum.push_back(day.stock_sum);
      });
  if (!visited) return std::unexpected(visited.error());
  // This count ignores sku_id, so rows can be above 0 while the vectors are empty.
  auto rows = connection.query_one("SELECT count(*) FROM stocks_products WHERE date >= ?1 AND date <= ?2",
                                   {date_from, date_to}, sqlite::first_column<std::int64_t>);
  if (!rows) return std::unexpected(rows.error());
  days.rows = *rows;
  return days;
}

}  // namespace quillon::analytics

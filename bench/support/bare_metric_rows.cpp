/*
 * Chooses one of two SELECTs by whether a product is given, binds the period, and copies each row
 * SQLite steps to into a NormalizedMetricRow.
 */
#include "bench/support/bare_metric_rows.h"

namespace quillon::bench {

namespace {

// Copies the bytes at once, because SQLite's pointer lasts only until the next step or finalize.
// The length comes from SQLite, so text with an embedded zero byte is not cut short.
std::string text_column(sqlite3_stmt* statement, int column) {
  return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace

std::vector<market::NormalizedMetricRow> bare_metric_rows(sqlite3* bare, const std::string& from, const std::string& to,
                                                          std::optional<std::int64_t> product) {
  // Both ends of the period are included. Only the first text has ?3, so the bind of the product
  // below hangs on the same condition.
  const char* sql = product ? "SELECT date, product_id, product_name, metric, value, unit, source "
                              "FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 AND product_id = ?3 "
                              "ORDER BY date, product_id, metric"
                            : "SELECT date, product_id, product_name, metric, value, unit, source "
                              "FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 "
                              "ORDER BY date, product_id, metric";
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(bare, sql, -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, from.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 2, to.c_str(), -1, SQLITE_TRANSIENT);
  if (product) sqlite3_bind_int64(statement, 3, *product);
  std::vector<market::NormalizedMetricRow> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    // Fields are filled by position, so both SELECTs must keep the struct's order of columns.
    rows.push_back(market::NormalizedMetricRow{text_column(statement, 0), sqlite3_column_int64(statement, 1),
                                               text_column(statement, 2), text_column(statement, 3),
                                               sqlite3_column_double(statement, 4), text_column(statement, 5),
                                               text_column(statement, 6)});
  }
  sqlite3_finalize(statement);
  return rows;
}

}  // namespace quillon::bench

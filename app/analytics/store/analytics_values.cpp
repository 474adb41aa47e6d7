/*
 * Stores analytics values and reads back the newest one for each business date, product, period
 * and metric. A value can be recorded again under a later date, so the table keeps several
 * versions and the read picks the latest. The record's field table supplies the parameters of the
 * insert and the mapping of result rows. The overloads on the database only obtain a connection
 * and pass it to the overloads that do the work.
 */
#include "app/analytics/store/analytics_values.h"

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "app/analytics/store/seller_column.h"
#include "app/db/run_statement.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {

// The order of the fields must match placeholders ?1 to ?10 of the insert, because the parameters
// are built from this table. The static table is built once, on the first call.
const json::RecordTable& AnalyticsRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"AnalyticsRow", {
      field<&AnalyticsRow::date>("date"),
      field<&AnalyticsRow::business_date>("business_date"),
      field<&AnalyticsRow::nm_id>("nm_id"),
      field<&AnalyticsRow::brand>("brand"),
      field<&AnalyticsRow::vendor_code>("vendor_code"),
      field<&AnalyticsRow::subject_name>("subject_name"),
      field<&AnalyticsRow::subject_id>("subject_id"),
      field<&AnalyticsRow::period>("period"),
      field<&AnalyticsRow::metric>("metric"),
      field<&AnalyticsRow::value>("value"),
  }};
  return table;
}

namespace {

// The seller's placeholder is number 11 because the ten record fields come first; a new field
// would shift it. SQLite accepts the conflict clause only if a unique index covers exactly those
// five columns. Writing the same key twice leaves one row with the later value and descriptive
// texts.
std::string upsert_sql(const SellerColumn& seller) {
  return fmt::format(
      "INSERT INTO analytics (date, business_date, nm_id, brand, vendor_code, subject_name, subject_id, period, "
      "metric, value{}) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10{}) "
      "ON CONFLICT(date, business_date, nm_id, period, metric) DO UPDATE SET value = excluded.value, "
      "brand = excluded.brand, vendor_code = excluded.vendor_code, subject_name = excluded.subject_name, "
      "subject_id = excluded.subject_id",
      seller.column(), seller.placeholder(11));
}

// The inner query finds the newest date per key and the join fetches that row. With values 10
// dated 2024-05-02 and 12 dated 2024-05-03 for one key, only 12 is returned. Both bounds are
// inclusive and limit the business date, not the recording date.
constexpr std::string_view latest_sql =
    "SELECT a.date, a.business_date, a.nm_id, a.brand, a.vendor_code, a.subject_name, a.subject_id, a.period, "
    "a.metric, a.value "
    "FROM analytics a "
    "JOIN (SELECT business_date, nm_id, period, metric, MAX(date) AS latest FROM analytics "
    "      WHERE business_date >= ?1 AND business_date <= ?2 "
    "      GROUP BY business_date, nm_id, period, metric) l "
    "ON a.business_date = l.business_date AND a.nm_id = l.nm_id AND a.period = l.period "
    "AND a.metric = l.metric AND a.date = l.latest "
    "ORDER BY a.business_date, a.nm_id, a.period, a.metric";

}  // namespace

std::expected<void, sqlite::Error> upsert_analytics_value(sqlite::Connection& connection,
                                                          std::span<const AnalyticsRow> rows,
                                                          std::optional<std::int64_t> seller_id) {
  const SellerColumn seller{seller_id};
  // One SellerColumn shapes both the statement text and the bound values, which keeps the number
  // of placeholders and parameters in step.
  return db::run_for_each(connection, upsert_sql(seller), rows,
                          [&](const AnalyticsRow& row) { return seller.bound(sqlite::record_params(row)); });
}

std::expected<void, sqlite::Error> upsert_analytics_value(db::Database& database, std::span<const AnalyticsRow> rows,
                                                          std::optional<std::int64_t> seller_id) {
  // The whole batch runs inside one with_connection call, not one call per row.
  return database.with_connection(
      [&](sqlite::Connection& connection) { return upsert_analytics_value(connection, rows, seller_id); });
}

std::expected<std::vector<AnalyticsRow>, sqlite::Error> list_latest_analytics(sqlite::Connection& connection,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to) {
  return connection.query_rows(latest_sql, {date_from, date_to}, sqlite::read_record<AnalyticsRow>);
}

std::expected<std::vector<AnalyticsRow>, sqlite::Error> list_latest_analytics(db::Database& database,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return list_latest_analytics(connection, date_from, date_to); });
}

// Returns the very text the read executes, so a caller examining the statement cannot see a
// differing copy.
std::string_view latest_analytics_statement() { return latest_sql; }

}  // namespace quillon::analytics

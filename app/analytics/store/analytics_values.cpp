#include "app/analytics/store/analytics_values.h"

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "app/analytics/store/seller_column.h"
#include "app/db/run_statement.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "market/records/analytics_data.h"
#include "market/wb/transform/stock_analytics.h"

namespace quillon::app {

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

// For each (business day, product, period, metric) the row of the latest fetch day. A row of the
// stock report's three metrics that an older version stored under the funnel's period "selected"
// is told by the StocksMp beside it (same fetch day, business day and product; the funnel has no
// StocksMp) and is shown under the stock report's own period, as such rows are stored now, so that
// it neither hides nor adds to the funnel's counts of its day. The key of the latest row is its
// fetch day followed by 1 when it is stored under the period it is shown under, else 0: of one fetch
// day stored in both forms, the row of the form stored now wins.
const std::string& latest_sql() {
  using market::AnalyticsMetric;
  static const std::string sql = fmt::format(
      "SELECT a.date, a.business_date, a.nm_id, a.brand, a.vendor_code, a.subject_name, a.subject_id, l.period, "
      "a.metric, a.value "
      "FROM (SELECT business_date, nm_id, period, metric, MAX(date || (period = stored_period)) AS latest "
      "      FROM (SELECT a.date, a.business_date, a.nm_id, a.metric, a.period AS stored_period, "
      "              CASE WHEN a.period = 'selected' AND a.metric IN ('{stocks}', '{orders}', '{buyouts}') "
      "                AND EXISTS (SELECT 1 FROM analytics s WHERE s.date = a.date "
      "                  AND s.business_date = a.business_date AND s.nm_id = a.nm_id AND s.period = 'selected' "
      "                  AND s.metric = '{stocks}') "
      "              THEN '{period}' ELSE a.period END AS period "
      "            FROM analytics a WHERE a.business_date >= ?1 AND a.business_date <= ?2) "
      "      GROUP BY business_date, nm_id, period, metric) l "
      "JOIN analytics a ON a.date = substr(l.latest, 1, length(l.latest) - 1) AND a.business_date = l.business_date "
      "AND a.nm_id = l.nm_id AND a.metric = l.metric "
      "AND a.period = CASE WHEN substr(l.latest, -1) = '1' THEN l.period ELSE 'selected' END "
      "ORDER BY a.business_date, a.nm_id, l.period, a.metric",
      fmt::arg("stocks", market::analytics_metric_name(AnalyticsMetric::StocksMp)),
      fmt::arg("orders", market::analytics_metric_name(AnalyticsMetric::OrderCount)),
      fmt::arg("buyouts", market::analytics_metric_name(AnalyticsMetric::BuyoutCount)),
      fmt::arg("period", market::stock_report_period));
  return sql;
}

}  // namespace

std::expected<void, sqlite::Error> upsert_analytics_value(sqlite::Connection& connection,
                                                          std::span<const AnalyticsRow> rows,
                                                          std::optional<std::int64_t> seller_id) {
  const SellerColumn seller{seller_id};
  return db::run_for_each(connection, upsert_sql(seller), rows,
                          [&](const AnalyticsRow& row) { return seller.bound(sqlite::record_params(row)); });
}

std::expected<void, sqlite::Error> upsert_analytics_value(db::Database& database, std::span<const AnalyticsRow> rows,
                                                          std::optional<std::int64_t> seller_id) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return upsert_analytics_value(connection, rows, seller_id); });
}

std::expected<std::vector<AnalyticsRow>, sqlite::Error> list_latest_analytics(sqlite::Connection& connection,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to) {
  return connection.query_rows(latest_sql(), {date_from, date_to}, sqlite::read_record<AnalyticsRow>);
}

std::expected<std::vector<AnalyticsRow>, sqlite::Error> list_latest_analytics(db::Database& database,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return list_latest_analytics(connection, date_from, date_to); });
}

}  // namespace quillon::app

/*
 * Stores metric rows, reads them back and turns the dashboard's results into JSON. A write goes
 * through one MetricRowsChange, so the rows and the sums kept of them commit together. A listing
 * prepares its SQL, binds the period with an optional product and lets `read_rows` decode the
 * result, either whole or page by page. The whole and the paged form share one sort order, which
 * the page key depends on. The overloads on the `Database` borrow its connection and call the
 * overloads on a connection, where the work is done.
 */
#include "app/analytics/store/normalized_metrics.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/rows_change.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "market/records/record_text.h"

namespace quillon::analytics {

// `skus_sql` yields the id and then the name, as listed here, and its rows are decoded into this
// type, so a field added here needs a column there too.
const json::RecordTable& DashboardSku::json_table() {
  using namespace json::fields;
  // A function-local static is built once, on the first call and safely across threads, so the
  // returned reference stays valid for the rest of the run.
  static const json::RecordTable table{"DashboardSku", {
      field<&DashboardSku::nm_id>("nm_id"),
      field<&DashboardSku::name>("name"),
  }};
  return table;
}

const json::RecordTable& DashboardDateRange::json_table() {
  using namespace json::fields;
  // `date_range_sql` gives its two bounds in this order, the minimum first.
  static const json::RecordTable table{"DashboardDateRange", {
      field<&DashboardDateRange::min>("min"),
      field<&DashboardDateRange::max>("max"),
  }};
  return table;
}

const json::RecordTable& DashboardData::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"DashboardData", {
      field<&DashboardData::normalized_metrics>("normalized_metrics"),
      field<&DashboardData::unique_skus>("unique_skus"),
      field<&DashboardData::date_range>("date_range"),
  }};
  return table;
}

const json::RecordTable& AccountBalanceResponse::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"AccountBalanceResponse", {
      field<&AccountBalanceResponse::currency>("currency"),
      field<&AccountBalanceResponse::current>("current", optional),
      field<&AccountBalanceResponse::for_withdraw>("for_withdraw", optional),
      field<&AccountBalanceResponse::fetched_at>("fetched_at", optional, when_present),
  }};
  return table;
}

namespace {

// The sort order is also the order of MetricRowKey's fields. A change here has to be made in the
// paged query and its key comparison as well, or pages would skip or repeat rows.
constexpr std::string_view list_sql =
    "SELECT date, product_id, product_name, metric, value, unit, source\n"
    "FROM normalized_metrics\n"
    "WHERE date >= ?1 AND date <= ?2\n"
    "ORDER BY date, product_id, metric";

// ?3 exists only in this variant, so the caller binds three values here and two for `list_sql`.
constexpr std::string_view list_of_product_sql =
    "SELECT date, product_id, product_name, metric, value, unit, source\n"
    "FROM normalized_metrics\n"
    "WHERE date >= ?1 AND date <= ?2 AND product_id = ?3\n"
    "ORDER BY date, product_id, metric";

// The conditions of the two counts mirror those of the two listings; if they drift apart, the
// reserved size no longer fits the rows read.
constexpr std::string_view count_sql =
    "SELECT count(*) FROM normalized_metrics WHERE date >= ?1 AND date <= ?2";

constexpr std::string_view count_of_product_sql =
    "SELECT count(*) FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 AND product_id = ?3";

// The `known_skus` name wins whenever the id has a row there, even an empty one. The metric ids
// are found by stepping from one to the next through the product-and-day index, and a name, the
// greatest non-empty one ('' is the least text), by one seek of the product-and-name index: neither
// reads the table's rows.
constexpr std::string_view skus_sql =
    "WITH RECURSIVE metric_ids(nm_id) AS (\n"
    "  SELECT MIN(product_id) FROM normalized_metrics WHERE product_id > 0\n"
    "  UNION ALL\n"
    "  SELECT (SELECT MIN(product_id) FROM normalized_metrics WHERE product_id > metric_ids.nm_id)\n"
    "  FROM metric_ids WHERE metric_ids.nm_id IS NOT NULL\n"
    "), ids AS (\n"
    "  SELECT nm_id FROM metric_ids WHERE nm_id IS NOT NULL\n"
    "  UNION\n"
    "  SELECT nm_id FROM known_skus WHERE nm_id > 0\n"
    ")\n"
    "SELECT ids.nm_id, COALESCE(k.product_name,\n"
    "  NULLIF((SELECT MAX(product_name) FROM normalized_metrics WHERE product_id = ids.nm_id), ''), '') AS name\n"
    "FROM ids\n"
    "LEFT JOIN known_skus k ON k.nm_id = ids.nm_id\n"
    "ORDER BY name, ids.nm_id";

// Each bound on its own, so that both are read from the end of the date index instead of a scan.
constexpr std::string_view date_range_sql =
    "SELECT COALESCE((SELECT MIN(date) FROM normalized_metrics), ''), "
    "COALESCE((SELECT MAX(date) FROM normalized_metrics), '')";

// Appends the statement's rows to `rows`.
std::expected<std::vector<NormalizedMetricRow>, sqlite::Error> read_rows(sqlite::Statement& statement,
                                                                         std::vector<NormalizedMetricRow> rows) {
  // The list comes in by value and is moved out at the end, which keeps the capacity the caller
  // reserved. An error at any row drops the rows gathered so far, so a caller gets the complete
  // result or none.
  for (;;) {
    auto stepped = statement.step();
    if (!stepped) return std::unexpected(std::move(stepped.error()));
    // False means that the statement has no further row, which is also how an empty result ends,
    // with the list as it came in.
    if (!*stepped) return rows;
    // SQLite's column data lasts only until the next step, so the row is decoded before the loop
    // goes on.
    auto row = sqlite::read_record<NormalizedMetricRow>(statement.row());
    if (!row) return std::unexpected(std::move(row.error()));
    rows.push_back(std::move(*row));
  }
}

}  // namespace

std::expected<void, sqlite::Error> insert_normalized_metric(sqlite::Connection& connection,
                                                            std::span<const NormalizedMetricRow> rows) {
  // An empty batch succeeds without opening a savepoint.
  if (rows.empty()) return {};
  auto change = MetricRowsChange::begin(connection);
  if (!change) return std::unexpected(change.error());
  // The outcome is held back instead of returned at once, because the commit below has to run
  // after a failing row too. If the second of three rows fails, the first is committed, the third
  // is not tried and the second's error is returned.
  const auto written = change->upsert(rows);
  // The rows before a failing one stay written, with their sums.
  if (auto committed = change->commit(); !committed) return committed;
  // Reached only after a successful commit; when a row and the commit both fail, the caller gets
  // the commit's error.
  return written;
}

std::expected<void, sqlite::Error> insert_normalized_metric(db::Database& database,
                                                            std::span<const NormalizedMetricRow> rows) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return insert_normalized_metric(connection, rows); });
}

std::expected<std::vector<NormalizedMetricRow>, sqlite::Error> list_normalized_metrics(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to,
    std::optional<std::int64_t> product) {
  // The span is cut to two values when there is no product, since SQLite refuses to bind a
  // parameter that the statement lacks. The test is for presence, not for a value above zero:
  // product 0 binds three values and selects the account rows.
  const sqlite::Param all_params[] = {date_from, date_to, product};
  const sqlite::Params params(std::span<const sqlite::Param>(all_params, product ? 3 : 2));
  // Counted first (through the date index) so that the list is allocated once: growing a list of a
  // year's rows step by step costs more than the count. The count only sizes the list.
  auto count = connection.query_one(product ? count_of_product_sql : count_sql, params,
                                    sqlite::first_column<std::size_t>);
  if (!count) return std::unexpected(std::move(count.error()));
  auto statement = connection.prepare(product ? list_of_product_sql : list_sql);
  if (!statement) return std::unexpected(std::move(statement.error()));
  if (auto bound = statement->bind(params); !bound) return std::unexpected(std::move(bound.error()));
  std::vector<NormalizedMetricRow> rows;
  rows.reserve(*count);
  return read_rows(*statement, std::move(rows));
}

std::expected<std::vector<NormalizedMetricRow>, sqlite::Error> list_normalized_metrics(
    db::Database& database, std::string_view date_from, std::string_view date_to,
    std::optional<std::int64_t> product) {
  // One hold of the connection covers both the count and the listing.
  return database.with_connection([&](sqlite::Connection& connection) {
    return list_normalized_metrics(connection, date_from, date_to, product);
  });
}

std::expected<std::size_t, sqlite::Error> count_normalized_metrics_up_to(sqlite::Connection& connection,
                                                                        std::string_view date_from,
                                                                        std::string_view date_to,
                                                                        std::optional<std::int64_t> product,
                                                                        std::size_t limit) {
  // SQLite integers are signed 64-bit, so the limit has to fit that range; SQLite takes a negative
  // LIMIT as no limit.
  const auto limit_param = static_cast<std::int64_t>(limit);
  // The product stands last so that the limit is ?3 with or without it.
  const sqlite::Param params[] = {date_from, date_to, limit_param, product};
  // The inner LIMIT ends the scan early: with a limit of 500, 12,000 matching rows give 500 and 40
  // give 40. It needs no ORDER BY, as it does not matter which rows are counted.
  return connection.query_one(
      fmt::format("SELECT count(*) FROM (SELECT 1 FROM normalized_metrics WHERE date >= ?1 AND date <= ?2{} LIMIT ?3)",
                  product ? " AND product_id = ?4" : ""),
      std::span<const sqlite::Param>(params, product ? 4 : 3), sqlite::first_column<std::size_t>);
}

std::expected<std::vector<NormalizedMetricRow>, sqlite::Error> list_normalized_metrics_page(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to,
    std::optional<std::int64_t> product, const std::optional<MetricRowKey>& after, std::size_t page) {
  // These three keep the numbers ?1 to ?3. Each later value is appended first and then numbered by
  // the list's new size: with a product and a key, the product is ?4 and the key ?5 to ?7; without
  // a product the key is ?4 to ?6.
  std::vector<sqlite::Param> params{date_from, date_to, static_cast<std::int64_t>(page)};
  std::string condition;
  if (product) {
    params.emplace_back(*product);
    condition += fmt::format(" AND product_id = ?{}", params.size());
  }
  // The row comparison goes field by field, like the sort. After (day 2, product 7, "b") come
  // product 7's metrics above "b" on day 2, then the higher products of that day, then the later
  // days. The key is unique, so a strict comparison neither repeats nor loses the last row.
  if (after) {
    params.insert(params.end(), {after->date, after->product_id, after->metric});
    condition += fmt::format(" AND (date, product_id, metric) > (?{}, ?{}, ?{})", params.size() - 2,
                             params.size() - 1, params.size());
  }
  auto statement = connection.prepare(
      fmt::format("SELECT date, product_id, product_name, metric, value, unit, source FROM normalized_metrics "
                  "WHERE date >= ?1 AND date <= ?2{} ORDER BY date, product_id, metric LIMIT ?3",
                  condition));
  if (!statement) return std::unexpected(std::move(statement.error()));
  if (auto bound = statement->bind(std::span<const sqlite::Param>(params)); !bound) {
    return std::unexpected(std::move(bound.error()));
  }
  std::vector<NormalizedMetricRow> rows;
  // At most 16,384 rows are reserved up front, so a huge page size costs no memory by itself; a
  // longer page grows the list as it is read.
  rows.reserve(std::min<std::size_t>(page, 1 << 14));
  return read_rows(*statement, std::move(rows));
}

// With metric ids 5 and 9, the recursion yields 5, 9 and then NULL, which stops it and is filtered
// out. An empty metric table starts with NULL, leaving just the `known_skus` ids. UNION drops an
// id found in both tables.
std::expected<std::vector<DashboardSku>, sqlite::Error> list_dashboard_skus(sqlite::Connection& connection) {
  return connection.query_rows(skus_sql, {}, sqlite::read_record<DashboardSku>);
}

std::expected<std::vector<DashboardSku>, sqlite::Error> list_dashboard_skus(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) { return list_dashboard_skus(connection); });
}

// The query has no FROM of its own, so it gives exactly one row even for an empty table, and
// `query_one` has its row.
std::expected<DashboardDateRange, sqlite::Error> get_metrics_date_range(sqlite::Connection& connection) {
  return connection.query_one(date_range_sql, {}, sqlite::read_record<DashboardDateRange>);
}

std::expected<DashboardDateRange, sqlite::Error> get_metrics_date_range(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) { return get_metrics_date_range(connection); });
}

std::string serialize_dashboard_data(const DashboardData& data) { return market::write_record_text(data); }

std::string serialize_account_balance_response(const AccountBalanceResponse& balance) {
  return market::write_record_text(balance);
}

}  // namespace quillon::analytics

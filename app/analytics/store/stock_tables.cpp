/*
 * Writes and reads the article catalogue and the daily stock by size and warehouse. One field
 * table per row type gives both the JSON keys and the order in which the row's values are bound.
 * For the stock table the insert, upsert and select texts are generated from it as well, so that
 * statement and row stay in step. The work is done in the forms that take a connection; the
 * `Database` forms wrap them in `with_connection`. The upserts run row by row, while the
 * replacement puts its delete and inserts into one `all_or_nothing` unit.
 */
#include "app/analytics/store/stock_tables.h"

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "app/analytics/store/savepoint.h"
#include "app/db/run_statement.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {

// The order must match ?1 to ?6 of `known_sku_sql`, which is written by hand. Values are bound by
// position, so swapping two text fields here would store, say, brands as subjects without any
// error.
const json::RecordTable& KnownSkuRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"KnownSkuRow", {
      field<&KnownSkuRow::nm_id>("nm_id"),
      field<&KnownSkuRow::product_name>("product_name"),
      field<&KnownSkuRow::subject_name>("subject_name"),
      field<&KnownSkuRow::brand_name>("brand_name"),
      field<&KnownSkuRow::vendor_code>("vendor_code"),
      field<&KnownSkuRow::updated_at>("updated_at"),
  }};
  return table;
}

// The order is also that of the columns in the generated insert and select, and the one in which a
// read row is filled. A field added here therefore becomes a column of each stock statement and
// must exist in the table. `row_kind` is marked as not written to JSON but stays listed, because
// it has to be bound and read as part of the key.
const json::RecordTable& StockSizeOfficeRow::json_table() {
  using namespace json::fields;
  using Row = StockSizeOfficeRow;
  static const json::RecordTable table{"StockSizeOfficeRow", {
      field<&Row::date>("date"),
      field<&Row::nm_id>("nm_id"),
      field<&Row::product_name>("product_name"),
      field<&Row::brand_name>("brand_name"),
      field<&Row::size_name>("size_name"),
      field<&Row::chrt_id>("chrt_id"),
      field<&Row::region_name>("region_name"),
      field<&Row::office_id>("office_id"),
      field<&Row::office_name>("office_name"),
      field<&Row::orders_count>("orders_count"),
      field<&Row::orders_sum>("orders_sum"),
      field<&Row::buyout_count>("buyout_count"),
      field<&Row::buyout_sum>("buyout_sum"),
      field<&Row::buyout_percent>("buyout_percent"),
      field<&Row::stock_count>("stock_count"),
      field<&Row::stock_sum>("stock_sum"),
      field<&Row::sale_rate_days>("sale_rate_days"),
      field<&Row::avg_stock_turnover_days>("avg_stock_turnover_days"),
      field<&Row::lost_orders_count>("lost_orders_count"),
      field<&Row::lost_buyouts_count>("lost_buyouts_count"),
      field<&Row::avg_orders>("avg_orders"),
      field<&Row::to_client_count>("to_client_count"),
      field<&Row::orders_count_office>("orders_count_office"),
      field<&Row::orders_sum_office>("orders_sum_office"),
      field<&Row::buyout_count_office>("buyout_count_office"),
      field<&Row::buyout_sum_office>("buyout_sum_office"),
      field<&Row::buyout_percent_office>("buyout_percent_office"),
      field<&Row::stock_count_office>("stock_count_office"),
      field<&Row::stock_sum_office>("stock_sum_office"),
      field<&Row::sale_rate_days_office>("sale_rate_days_office"),
      field<&Row::avg_stock_turnover_days_office>("avg_stock_turnover_days_office"),
      field<&Row::lost_orders_count_office>("lost_orders_count_office"),
      field<&Row::lost_buyouts_count_office>("lost_buyouts_count_office"),
      field<&Row::avg_orders_office>("avg_orders_office"),
      field<&Row::to_client_count_office>("to_client_count_office"),
      field<&Row::row_kind>("row_kind", defaulted, not_written),
  }};
  return table;
}

namespace {

// A conflict replaces the other columns unconditionally: an empty name overwrites a stored one,
// and `updated_at` is not compared, so the row written last wins even if its time is older.
constexpr std::string_view known_sku_sql =
    "INSERT INTO known_skus (nm_id, product_name, subject_name, brand_name, vendor_code, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT(nm_id) DO UPDATE SET product_name = excluded.product_name, "
    "subject_name = excluded.subject_name, brand_name = excluded.brand_name, "
    "vendor_code = excluded.vendor_code, updated_at = excluded.updated_at";

// The columns that identify a stock row. They must be the same five as in the conflict target of
// `stock_upsert_sql`; a key missing here would merely be assigned its own value, but another
// column listed here would silently keep its old value on an update.
bool is_stock_key(std::string_view column) {
  return column == "date" || column == "nm_id" || column == "chrt_id" || column == "office_id" || column == "row_kind";
}

const json::RecordTable& stock_table() { return StockSizeOfficeRow::json_table(); }

// Has no conflict clause on purpose: the replacement uses it as it is and so fails on a repeated
// key, while `stock_upsert_sql` appends its own clause. The text is built on first use and kept,
// so the returned reference stays valid.
const std::string& stock_insert_sql() {
  static const std::string sql =
      fmt::format("INSERT INTO stocks_sizes_offices ({}) VALUES ({})", sqlite::column_list(stock_table()),
                  sqlite::numbered_placeholders(stock_table().fields().size()));
  return sql;
}

const std::string& stock_upsert_sql() {
  static const std::string sql = [] {
    std::vector<std::string_view> updated;
    // Of the 36 fields the 5 keys are skipped, which leaves 31 assignments. The views point at the
    // keys of the static field table and outlive this list.
    for (const json::Field& field : stock_table().fields()) {
      if (!is_stock_key(field.key)) updated.push_back(field.key);
    }
    return fmt::format("{} ON CONFLICT(date, nm_id, chrt_id, office_id, row_kind) DO UPDATE SET {}",
                       stock_insert_sql(), sqlite::excluded_assignments(updated));
  }();
  return sql;
}

// The bounds are compared as text, so days need one zero-padded form: "2024-1-5" sorts after
// "2024-01-31" and would be missed by a read of that January. Ordering by the whole key makes the
// order of the rows repeatable.
const std::string& stock_list_sql() {
  static const std::string sql = fmt::format(
      "SELECT {} FROM stocks_sizes_offices WHERE date >= ?1 AND date <= ?2 "
      "ORDER BY date, nm_id, chrt_id, office_id, row_kind",
      sqlite::column_list(stock_table()));
  return sql;
}

}  // namespace

std::expected<std::size_t, sqlite::Error> upsert_known_sku(sqlite::Connection& connection,
                                                           std::span<const KnownSkuRow> rows) {
  if (auto written = db::run_for_each(connection, known_sku_sql, rows, sqlite::record_params<KnownSkuRow>); !written) {
    return std::unexpected(written.error());
  }
  // Counts the rows given, not the articles stored: two rows with one `nm_id` return 2 but leave a
  // single row, holding the values of the second.
  return rows.size();
}

std::expected<std::size_t, sqlite::Error> upsert_known_sku(db::Database& database, std::span<const KnownSkuRow> rows) {
  return database.with_connection([&](sqlite::Connection& connection) { return upsert_known_sku(connection, rows); });
}

std::expected<void, sqlite::Error> upsert_stock_size_office(sqlite::Connection& connection,
                                                            std::span<const StockSizeOfficeRow> rows) {
  return db::run_for_each(connection, stock_upsert_sql(), rows, sqlite::record_params<StockSizeOfficeRow>);
}

std::expected<void, sqlite::Error> upsert_stock_size_office(db::Database& database,
                                                            std::span<const StockSizeOfficeRow> rows) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return upsert_stock_size_office(connection, rows); });
}

std::expected<std::vector<StockSizeOfficeRow>, sqlite::Error> list_stocks_sizes_offices(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to) {
  return connection.query_rows(stock_list_sql(), {date_from, date_to}, sqlite::read_record<StockSizeOfficeRow>);
}

std::expected<std::vector<StockSizeOfficeRow>, sqlite::Error> list_stocks_sizes_offices(
    db::Database& database, std::string_view date_from, std::string_view date_to) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return list_stocks_sizes_offices(connection, date_from, date_to);
  });
}

// The `date` argument only selects what is deleted; each inserted row carries its own `date`. The
// caller must therefore pass rows of that same day, or they land on another day whose old rows
// were not removed. With no rows the day is simply emptied and 0 is returned.
std::expected<std::size_t, sqlite::Error> replace_stocks_sizes_offices(sqlite::Connection& connection,
                                                                       std::string_view date,
                                                                       std::span<const StockSizeOfficeRow> rows) {
  return all_or_nothing(connection, [&](sqlite::Connection& held) -> std::expected<std::size_t, sqlite::Error> {
    // The delete must come first, since the plain insert would otherwise collide with the day's
    // stored keys. Returning an error from here or from the inserts is what makes `all_or_nothing`
    // undo both steps.
    if (auto emptied = db::run_statement(held, "DELETE FROM stocks_sizes_offices WHERE date = ?1", {date}); !emptied) {
      return std::unexpected(emptied.error());
    }
    if (auto written = db::run_for_each(held, stock_insert_sql(), rows, sqlite::record_params<StockSizeOfficeRow>); !written) {
      return std::unexpected(written.error());
    }
    return rows.size();
  });
}

std::expected<std::size_t, sqlite::Error> replace_stocks_sizes_offices(db::Database& database, std::string_view date,
                                                                       std::span<const StockSizeOfficeRow> rows) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return replace_stocks_sizes_offices(connection, date, rows); });
}

}  // namespace quillon::analytics

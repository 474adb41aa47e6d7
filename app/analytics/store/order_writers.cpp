/*
 * Replaces stored orders by deleting a day or a range and writing the given rows in the same
 * savepoint. Both replacements make a SellerColumn from the optional seller; it extends the SQL
 * text and the parameter list alike, so the two have to be built from the same one.
 * `all_or_nothing` runs the delete first and the writes second, and undoes both when a step fails.
 * Rows of `orders` are plainly inserted, while `orders_geo` rows are upserted on their srid.
 */
#include "app/analytics/store/order_writers.h"

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "app/analytics/store/savepoint.h"
#include "app/analytics/store/seller_column.h"
#include "app/db/run_statement.h"
#include "core/json/record.h"

namespace quillon::analytics {

const json::RecordTable& OrderRow::json_table() {
  using namespace json::fields;
  // The field order matches ?1 to ?14 of `orders_insert_sql`, whose values come from
  // `record_params`. Moving or adding a field means changing that statement's columns and the
  // seller's number, 15, with it.
  static const json::RecordTable table{"OrderRow", {
      field<&OrderRow::date>("date"),
      field<&OrderRow::nm_id>("nm_id"),
      field<&OrderRow::product_name>("product_name"),
      field<&OrderRow::quantity>("quantity"),
      field<&OrderRow::total_price>("total_price"),
      field<&OrderRow::warehouse>("warehouse"),
      field<&OrderRow::region>("region"),
      field<&OrderRow::category>("category"),
      field<&OrderRow::subject>("subject"),
      field<&OrderRow::brand>("brand"),
      field<&OrderRow::barcode>("barcode"),
      field<&OrderRow::order_type>("order_type"),
      field<&OrderRow::cancel_dt>("cancel_dt"),
      field<&OrderRow::is_cancel>("is_cancel"),
  }};
  return table;
}

const json::RecordTable& OrderGeoRow::json_table() {
  using namespace json::fields;
  // The same holds for `geo_upsert_sql`: nine fields for ?1 to ?9, then the seller at 10.
  static const json::RecordTable table{"OrderGeoRow", {
      field<&OrderGeoRow::date>("date"),
      field<&OrderGeoRow::nm_id>("nm_id"),
      field<&OrderGeoRow::srid>("srid"),
      field<&OrderGeoRow::total_price>("total_price"),
      field<&OrderGeoRow::is_cancel>("is_cancel"),
      field<&OrderGeoRow::warehouse>("warehouse"),
      field<&OrderGeoRow::country_name>("country_name"),
      field<&OrderGeoRow::oblast_okrug_name>("oblast_okrug_name"),
      field<&OrderGeoRow::region_name>("region_name"),
  }};
  return table;
}

namespace {

// There is no conflict clause, so it is the delete before it that makes a repeated load replace a
// day's rows.
std::string orders_insert_sql(const SellerColumn& seller) {
  return fmt::format(
      "INSERT INTO orders (date, nm_id, product_name, quantity, total_price, warehouse, region, category, subject, "
      "brand, barcode, order_type, cancel_dt, is_cancel{}) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14{})",
      seller.column(), seller.placeholder(15));
}

// `excluded` holds the values the insert tried to write, so a known srid takes the new date and
// the other listed columns.
std::string geo_upsert_sql(const SellerColumn& seller) {
  return fmt::format(
      "INSERT INTO orders_geo (date, nm_id, srid, total_price, is_cancel, warehouse, country_name, "
      "oblast_okrug_name, region_name{}) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9{}) "
      "ON CONFLICT(srid) DO UPDATE SET date = excluded.date, nm_id = excluded.nm_id, "
      "total_price = excluded.total_price, is_cancel = excluded.is_cancel, warehouse = excluded.warehouse, "
      "country_name = excluded.country_name, oblast_okrug_name = excluded.oblast_okrug_name, "
      "region_name = excluded.region_name",
      seller.column(), seller.placeholder(10));
}

// It does not undo its own work: after an error the rows already written are left to the caller's
// savepoint, so it has to run inside one.
std::expected<std::int64_t, sqlite::Error> write_geo_rows(sqlite::Connection& connection,
                                                          std::span<const OrderGeoRow> rows,
                                                          const SellerColumn& seller) {
  // Counts successful upserts, not distinct orders: three rows of which two share a srid return 3
  // but leave two stored rows, the later one's values winning.
  std::int64_t written = 0;
  // The caller's delete has already run, so an empty list clears the range and returns 0.
  if (rows.empty()) return written;
  auto statement = connection.prepare(geo_upsert_sql(seller));
  if (!statement) return std::unexpected(statement.error());
  for (const OrderGeoRow& row : rows) {
    // A local of the loop body, so the values outlive both the bind and the run of their row.
    const auto params = seller.bound(sqlite::record_params(row));
    if (auto bound = statement->bind(std::span<const sqlite::Param>(params)); !bound) {
      return std::unexpected(bound.error());
    }
    if (auto ran = statement->run(); !ran) return std::unexpected(ran.error());
    // An upsert that succeeds changes exactly one row, inserted or updated.
    ++written;
  }
  return written;
}

}  // namespace

// The delete goes by `day` alone and the rows' own dates are not compared with it. A row dated
// otherwise is not removed by the next replacement of `day`, so callers should pass rows of that
// day.
std::expected<void, sqlite::Error> replace_orders_for_date(sqlite::Connection& connection, std::string_view day,
                                                           std::span<const OrderRow> rows,
                                                           std::optional<std::int64_t> seller_id) {
  const SellerColumn seller{seller_id};
  return all_or_nothing(connection, [&](sqlite::Connection& held) -> std::expected<void, sqlite::Error> {
    // The day is ?1 and the seller, when given, ?2; `bound` puts the values in that order.
    const std::string delete_sql = "DELETE FROM orders WHERE date = ?1" + seller.condition(2);
    const auto params = seller.bound({day});
    if (auto deleted = db::run_statement(held, delete_sql, std::span<const sqlite::Param>(params)); !deleted) {
      return deleted;
    }
    // The inserts have to follow the delete, which would otherwise remove the new rows dated
    // `day`.
    return db::run_for_each(held, orders_insert_sql(seller), rows,
                            [&](const OrderRow& row) { return seller.bound(sqlite::record_params(row)); });
  });
}

std::expected<void, sqlite::Error> replace_orders_for_date(db::Database& database, std::string_view day,
                                                           std::span<const OrderRow> rows,
                                                           std::optional<std::int64_t> seller_id) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return replace_orders_for_date(connection, day, rows, seller_id); });
}

// The delete removes orders that the new list no longer has, and the upsert catches those stored
// under another day. With a range of days 4 to 6, an order stored on day 3 and now dated day 5
// escapes the delete, and its srid then moves it to day 5.
std::expected<std::int64_t, sqlite::Error> replace_orders_geo_range(sqlite::Connection& connection,
                                                                    std::string_view date_from,
                                                                    std::string_view date_to,
                                                                    std::span<const OrderGeoRow> rows,
                                                                    std::optional<std::int64_t> seller_id) {
  const SellerColumn seller{seller_id};
  // The return type is spelled out because one path returns a bare error and the other a count,
  // from which a lambda cannot deduce a single type.
  return all_or_nothing(connection, [&](sqlite::Connection& held) -> std::expected<std::int64_t, sqlite::Error> {
    // Two dates come first here, so the seller's number is 3.
    const std::string delete_sql = "DELETE FROM orders_geo WHERE date >= ?1 AND date <= ?2" + seller.condition(3);
    const auto params = seller.bound({date_from, date_to});
    if (auto deleted = db::run_statement(held, delete_sql, std::span<const sqlite::Param>(params)); !deleted) {
      // The delete's result carries no value, so its error is wrapped anew for a result that
      // carries a count.
      return std::unexpected(deleted.error());
    }
    return write_geo_rows(held, rows, seller);
  });
}

std::expected<std::int64_t, sqlite::Error> replace_orders_geo_range(db::Database& database,
                                                                    std::string_view date_from,
                                                                    std::string_view date_to,
                                                                    std::span<const OrderGeoRow> rows,
                                                                    std::optional<std::int64_t> seller_id) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return replace_orders_geo_range(connection, date_from, date_to, rows, seller_id);
  });
}

}  // namespace quillon::analytics

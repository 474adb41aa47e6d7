/*
 * Counts a period's orders by place and sums the newest stock snapshot by warehouse, leaving the
 * grouping to SQLite so that each result row is already a finished record. A call on the database
 * takes its connection, runs the form that works on a connection, and that form binds the
 * parameters of a fixed statement and maps the rows. The stock statements find the newest date
 * themselves, so no call has to fetch it first. Separate calls on the database take the lock
 * separately, so a caller that needs several results from the same snapshot should make them on
 * one held connection.
 */
#include "app/analytics/reads/geo_stock_aggregates.h"

#include <utility>

#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid; C++ guarantees that a local static is initialised once even when threads race. The
// quoted names are written apart from the members, so renaming a member leaves its key as it was.
const json::RecordTable& DistrictOrdersRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"DistrictOrdersRow", {
      field<&DistrictOrdersRow::scope>("scope"),
      field<&DistrictOrdersRow::name>("name"),
      field<&DistrictOrdersRow::orders>("orders"),
  }};
  return table;
}

const json::RecordTable& SkuDistrictOrdersRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SkuDistrictOrdersRow", {
      field<&SkuDistrictOrdersRow::nm_id>("nm_id"),
      field<&SkuDistrictOrdersRow::federal_district>("federal_district"),
      field<&SkuDistrictOrdersRow::orders>("orders"),
  }};
  return table;
}

const json::RecordTable& SkuOfficeStockRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SkuOfficeStockRow", {
      field<&SkuOfficeStockRow::nm_id>("nm_id"),
      field<&SkuOfficeStockRow::office_name>("office_name"),
      field<&SkuOfficeStockRow::stock>("stock"),
  }};
  return table;
}

const json::RecordTable& OfficeStockRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"OfficeStockRow", {
      field<&OfficeStockRow::office_name>("office_name"),
      field<&OfficeStockRow::stock>("stock"),
  }};
  return table;
}

// The fields stand in the order of the columns in latest_by_size_and_office_sql; keep the two in
// step when adding one.
const json::RecordTable& SizeOfficeStockRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SizeOfficeStockRow", {
      field<&SizeOfficeStockRow::nm_id>("nm_id"),
      field<&SizeOfficeStockRow::product_name>("product_name"),
      field<&SizeOfficeStockRow::size_name>("size_name"),
      field<&SizeOfficeStockRow::office_name>("office_name"),
      field<&SizeOfficeStockRow::stock>("stock"),
  }};
  return table;
}

namespace {

// The scope is a bound parameter (?3) so that one row mapper reads both parts.
constexpr std::string_view russian_districts_sql =
    "SELECT ?3, oblast_okrug_name, COUNT(*) FROM orders_geo "
    "WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0 "
    "AND (country_name = 'Россия' OR country_name = '' OR country_name IS NULL) "
    "GROUP BY oblast_okrug_name";

// The exact complement of the country condition above, so an order that is not cancelled falls
// into one part only. Countries 'Россия', '', NULL, 'Беларусь' and 'Беларусь' give three Russian
// orders and one foreign row with a count of 2.
constexpr std::string_view foreign_countries_sql =
    "SELECT ?3, country_name, COUNT(*) FROM orders_geo "
    "WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0 "
    "AND country_name IS NOT NULL AND country_name <> '' AND country_name <> 'Россия' "
    "GROUP BY country_name";

// Repeats the country condition of russian_districts_sql, and the two must change together: over
// the same data, a district's counts here add up to its count there. Three orders of one product
// and two of another in a district give rows of 3 and 2 here, and 5 there.
constexpr std::string_view sku_districts_sql =
    "SELECT nm_id, oblast_okrug_name, COUNT(*) FROM orders_geo "
    "WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0 "
    "AND (country_name = 'Россия' OR country_name = '' OR country_name IS NULL) "
    "GROUP BY nm_id, oblast_okrug_name";

// -1 is "not available" and must not lower a sum.
constexpr std::string_view latest_by_sku_and_office_sql =
    "SELECT nm_id, office_name, COALESCE(SUM(stock_count_office), 0) FROM stocks_sizes_offices "
    "WHERE date = (SELECT MAX(date) FROM stocks_sizes_offices) AND stock_count_office >= 0 "
    "GROUP BY nm_id, office_name";

// Zero passes the filter and -1 does not: rows of 7, 0 and -1 for one warehouse give 7. A
// warehouse with only zeros is listed with 0, while one with only -1 has no row at all.
constexpr std::string_view latest_by_office_sql =
    "SELECT office_name, COALESCE(SUM(stock_count_office), 0) FROM stocks_sizes_offices "
    "WHERE date = (SELECT MAX(date) FROM stocks_sizes_offices) AND stock_count_office >= 0 "
    "GROUP BY office_name";

// The date is taken before any filter on stock, so a snapshot holding nothing but -1 still has a
// date although the stock lists come back empty.
constexpr std::string_view latest_date_sql = "SELECT MAX(date) FROM stocks_sizes_offices";

// Of one product (?1) or one warehouse (?2) when given.
constexpr std::string_view latest_by_size_and_office_sql =
    "SELECT nm_id, product_name, size_name, office_name, SUM(stock_count_office) FROM stocks_sizes_offices "
    "WHERE date = (SELECT MAX(date) FROM stocks_sizes_offices) AND stock_count_office > 0 "
    "AND (?1 IS NULL OR nm_id = ?1) AND (?2 IS NULL OR office_name = ?2) "
    "GROUP BY nm_id, product_name, size_name, office_name";

}  // namespace

std::expected<std::vector<DistrictOrdersRow>, sqlite::Error> count_orders_by_district(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to) {
  auto rows = connection.query_rows(russian_districts_sql, {date_from, date_to, russian_districts_scope},
                                    sqlite::read_record<DistrictOrdersRow>);
  // Returning here skips the second statement, so the first error is the one reported.
  if (!rows) return rows;
  auto foreign = connection.query_rows(foreign_countries_sql, {date_from, date_to, foreign_countries_scope},
                                       sqlite::read_record<DistrictOrdersRow>);
  if (!foreign) return foreign;
  // Appending keeps the Russian rows first; the move iterators hand over the strings instead of
  // copying them.
  rows->insert(rows->end(), std::make_move_iterator(foreign->begin()), std::make_move_iterator(foreign->end()));
  return rows;
}

std::expected<std::vector<DistrictOrdersRow>, sqlite::Error> count_orders_by_district(
    db::Database& database, std::string_view date_from, std::string_view date_to) {
  // The lock spans both statements, so no other user of the database can change the orders between
  // the Russian and the foreign count. Passing the connection on picks the overload above, which
  // takes no lock of its own.
  return database.with_connection([&](sqlite::Connection& connection) {
    return count_orders_by_district(connection, date_from, date_to);
  });
}

std::expected<std::vector<SkuDistrictOrdersRow>, sqlite::Error> count_orders_by_sku_and_district(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to) {
  return connection.query_rows(sku_districts_sql, {date_from, date_to}, sqlite::read_record<SkuDistrictOrdersRow>);
}

std::expected<std::vector<SkuDistrictOrdersRow>, sqlite::Error> count_orders_by_sku_and_district(
    db::Database& database, std::string_view date_from, std::string_view date_to) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return count_orders_by_sku_and_district(connection, date_from, date_to);
  });
}

// The newest date is that of the whole table, not of each product: a product missing from that
// snapshot has no rows here, even if an older one lists it.
std::expected<std::vector<SkuOfficeStockRow>, sqlite::Error> sum_latest_stock_by_sku_and_office(
    sqlite::Connection& connection) {
  return connection.query_rows(latest_by_sku_and_office_sql, {}, sqlite::read_record<SkuOfficeStockRow>);
}

std::expected<std::vector<SkuOfficeStockRow>, sqlite::Error> sum_latest_stock_by_sku_and_office(
    db::Database& database) {
  return database.with_connection(
      [](sqlite::Connection& connection) { return sum_latest_stock_by_sku_and_office(connection); });
}

std::expected<std::vector<OfficeStockRow>, sqlite::Error> sum_latest_stock_by_office(sqlite::Connection& connection) {
  return connection.query_rows(latest_by_office_sql, {}, sqlite::read_record<OfficeStockRow>);
}

std::expected<std::vector<OfficeStockRow>, sqlite::Error> sum_latest_stock_by_office(db::Database& database) {
  return database.with_connection(
      [](sqlite::Connection& connection) { return sum_latest_stock_by_office(connection); });
}

std::expected<std::optional<std::string>, sqlite::Error> latest_stock_snapshot_date(sqlite::Connection& connection) {
  // An aggregate without GROUP BY gives one row even for an empty table, with NULL in it; reading
  // the column as an optional turns that into no date rather than an error.
  return connection.query_one(latest_date_sql, {}, sqlite::first_column<std::optional<std::string>>);
}

std::expected<std::optional<std::string>, sqlite::Error> latest_stock_snapshot_date(db::Database& database) {
  return database.with_connection(
      [](sqlite::Connection& connection) { return latest_stock_snapshot_date(connection); });
}

std::expected<std::vector<SizeOfficeStockRow>, sqlite::Error> list_latest_stock_by_size_and_office(
    sqlite::Connection& connection) {
  // With neither filter given, both conditions of the statement hold for every row.
  return list_latest_stock_cells(connection, std::nullopt, std::nullopt);
}

// A filter that is absent is bound as NULL, which makes its "IS NULL" test true and switches it
// off. With product 101 and no warehouse, only the product test narrows the rows. Since the
// product's name is part of the group, one product stored under two names in the snapshot gives
// separate rows for the same size and warehouse.
std::expected<std::vector<SizeOfficeStockRow>, sqlite::Error> list_latest_stock_cells(
    sqlite::Connection& connection, std::optional<std::int64_t> nm_id, std::optional<std::string_view> office_name) {
  return connection.query_rows(latest_by_size_and_office_sql, {nm_id, office_name},
                               sqlite::read_record<SizeOfficeStockRow>);
}

std::expected<std::vector<SizeOfficeStockRow>, sqlite::Error> list_latest_stock_cells(
    db::Database& database, std::optional<std::int64_t> nm_id, std::optional<std::string_view> office_name) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return list_latest_stock_cells(connection, nm_id, office_name); });
}

std::expected<std::vector<SizeOfficeStockRow>, sqlite::Error> list_latest_stock_by_size_and_office(
    db::Database& database) {
  // The call goes through the connection form to list_latest_stock_cells on the same connection,
  // so the lock is taken once.
  return database.with_connection(
      [](sqlite::Connection& connection) { return list_latest_stock_by_size_and_office(connection); });
}

}  // namespace quillon::analytics

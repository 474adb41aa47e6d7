/*
 * Keeps the per-product values. Writes by way of the Database and writes on a connection already
 * held end in the same run_for_each call, so both follow the same conflict rule. The supply is
 * optional in the struct but a plain number in the key: upsert_params turns none into 0 and the
 * listing query turns 0 back into none.
 */
#include "app/db/product_attributes.h"

#include <array>

#include "app/db/run_statement.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::db {

// The field order matches the column order of list_sql, where the last two columns are unnamed
// CASE expressions. Change both together.
const json::RecordTable& ProductAttributeRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"ProductAttributeRow",
                                       {
                                           field<&ProductAttributeRow::id>("id", optional),
                                           field<&ProductAttributeRow::nm_id>("nm_id"),
                                           field<&ProductAttributeRow::product_name>("product_name"),
                                           field<&ProductAttributeRow::attribute_key>("attribute_key"),
                                           field<&ProductAttributeRow::value>("value"),
                                           field<&ProductAttributeRow::unit>("unit"),
                                           field<&ProductAttributeRow::description>("description"),
                                           field<&ProductAttributeRow::date>("date"),
                                           field<&ProductAttributeRow::wb_supply_id>("wb_supply_id", optional),
                                       }};
  return table;
}

namespace {

// `date` and `wb_supply_id` are read leniently, in the query: a date that is not text reads as "",
// and a supply that is 0 or not an integer as none.
constexpr std::string_view list_sql =
    "SELECT id, nm_id, product_name, attribute_key, value, unit, description, "
    "CASE WHEN typeof(date) = 'text' THEN date ELSE '' END, "
    "CASE WHEN typeof(wb_supply_id) = 'integer' AND wb_supply_id <> 0 THEN wb_supply_id END "
    "FROM product_attributes ORDER BY nm_id, date DESC, attribute_key";

// The conflict target needs a unique index on exactly these four columns. The same key with
// another date or supply is therefore a new row, and older values stay beside it.
constexpr std::string_view upsert_sql =
    "INSERT INTO product_attributes "
    "(nm_id, product_name, attribute_key, value, unit, description, date, wb_supply_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
    "ON CONFLICT(nm_id, attribute_key, date, wb_supply_id) DO UPDATE SET "
    "product_name = excluded.product_name, value = excluded.value, unit = excluded.unit, "
    "description = excluded.description";

// None must become 0 here, because a unique index in SQLite treats NULLs as different from one
// another: with NULL, writing the same undelivered key twice would add a second row instead of
// updating the first.
std::array<sqlite::Param, 8> upsert_params(const ProductAttributeRow& row) {
  return {row.nm_id, row.product_name, row.attribute_key, row.value,
          row.unit,  row.description,  row.date,          row.wb_supply_id.value_or(0)};
}

}  // namespace

std::expected<std::vector<ProductAttributeRow>, sqlite::Error> list_product_attributes(Database& database) {
  // The rows are sorted by the date as stored, not by the cleaned text that is handed out.
  return database.with_connection([](sqlite::Connection& connection) {
    return connection.query_rows(list_sql, {}, sqlite::read_record<ProductAttributeRow>);
  });
}

std::expected<void, sqlite::Error> upsert_product_attribute(Database& database, const ProductAttributeRow& row) {
  return bulk_upsert_product_attributes(database, std::span(&row, 1));
}

std::expected<void, sqlite::Error> bulk_upsert_product_attributes(Database& database,
                                                                  std::span<const ProductAttributeRow> rows) {
  // The lock is taken once for the whole span, not once per row.
  return database.with_connection(
      [&](sqlite::Connection& connection) { return bulk_upsert_product_attributes(connection, rows); });
}

// A caller that needs all rows or none has to open a transaction on the connection first;
// otherwise each row is committed by itself.
std::expected<void, sqlite::Error> bulk_upsert_product_attributes(sqlite::Connection& connection,
                                                                  std::span<const ProductAttributeRow> rows) {
  return run_for_each(connection, upsert_sql, rows, upsert_params);
}

// With rows for the supplies 0, 11 and 12 under one key and date, all three go. An empty date
// matches only the undated rows, not every date.
std::expected<void, sqlite::Error> delete_product_attribute_row(sqlite::Connection& connection, std::int64_t nm_id,
                                                                std::string_view attribute_key,
                                                                std::string_view date) {
  return run_statement(connection,
                       "DELETE FROM product_attributes WHERE nm_id = ?1 AND attribute_key = ?2 AND date = ?3",
                       {nm_id, attribute_key, date});
}

}  // namespace quillon::db

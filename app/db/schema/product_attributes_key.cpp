/*
 * Checks the stored definition of product_attributes for the current key and, if it is not there,
 * copies the rows into a new table that takes the old one's place. NULL supply ids are first set
 * to 0, outside the rebuild's transaction, so that change stays even if the rebuild fails.
 */
#include "app/db/schema/product_attributes_key.h"

#include "app/db/schema/settings_tables.h"
#include "app/db/schema/table_columns.h"
#include "core/sqlite/transaction.h"

#include <fmt/format.h>

#include <string>

namespace quillon::db::schema {

namespace {

std::string stored_definition(sqlite::Connection& connection) {
  auto definition = connection.query_one("SELECT sql FROM sqlite_master WHERE type='table' AND name='product_attributes'",
                                         {}, sqlite::first_column<std::string>);
  return definition.value_or(std::string());
}

// Rows are copied in ascending id, so of rows that collide on the new key the lowest id stays.
// A file migrated to the seller column keeps it: no later migration would add it again.
std::expected<void, sqlite::Error> rebuild(sqlite::Connection& connection) {
  const bool with_seller_id = has_column(connection, "product_attributes", "seller_id");
  const std::string_view seller = with_seller_id ? ", seller_id" : "";
  // NULLs never collide in a UNIQUE key, so they are turned into plain values here; two rows that
  // differed only by a NULL date now meet, and IGNORE skips the later one.
  const std::string copy = fmt::format(
      "INSERT OR IGNORE INTO product_attributes_new "
      "(id, nm_id, product_name, attribute_key, value, unit, description, date, wb_supply_id{0}) "
      "SELECT id, nm_id, product_name, attribute_key, value, unit, description, COALESCE(date, ''), "
      "COALESCE(wb_supply_id, 0){0} FROM product_attributes ORDER BY id;",
      seller);

  auto transaction = sqlite::Transaction::begin_deferred(connection);
  if (!transaction) return std::unexpected(transaction.error());
  // Dropping the old table frees its name for the rename and takes its indexes along, so they are
  // created last.
  for (const std::string& statement : {
           product_attributes_ddl("product_attributes_new", with_seller_id),
           copy,
           std::string("DROP TABLE product_attributes;"),
           std::string("ALTER TABLE product_attributes_new RENAME TO product_attributes;"),
           std::string(product_attributes_indexes),
       }) {
    if (auto ran = connection.execute_batch(statement); !ran) return ran;
  }
  return transaction->commit();
}

}  // namespace

void ensure_product_attributes_key(sqlite::Connection& connection) {
  // This compares text, and SQLite keeps a definition as it was written: the key must be spelled
  // identically in product_attributes_ddl, or the table would be rebuilt at every call.
  if (stored_definition(connection).find(product_attributes_key) != std::string::npos) {
    (void)connection.execute_batch(product_attributes_indexes);
    return;
  }
  (void)connection.execute("UPDATE product_attributes SET wb_supply_id = 0 WHERE wb_supply_id IS NULL");
  (void)rebuild(connection);
}

}  // namespace quillon::db::schema

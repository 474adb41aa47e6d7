#pragma once
// The numbers the merchant keeps per product (table `product_attributes`), above all cost prices:
// one value per product, attribute key, date ("" for none) and supply (0 in the table for none).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::db {

struct ProductAttributeRow {
  std::optional<std::int64_t> id;  // always set in listed rows; never written
  std::int64_t nm_id = 0;
  std::string product_name;
  std::string attribute_key;
  double value = 0.0;
  std::string unit;
  std::string description;
  std::string date;
  // None and 0 are the same row: the table keeps 0, listing gives none.
  std::optional<std::int64_t> wb_supply_id;

  static const json::RecordTable& json_table();
};

// Every row of every seller: by product, newest date first (undated last), then attribute key.
std::expected<std::vector<ProductAttributeRow>, sqlite::Error> list_product_attributes(Database& database);

// Inserts the row, or replaces name, value, unit and description of the row with its product, key,
// date and supply (whose id stays).
std::expected<void, sqlite::Error> upsert_product_attribute(Database& database, const ProductAttributeRow& row);

// The upsert for each row in order, without a transaction: the first failing row stops the run and
// the rows before it stay written.
std::expected<void, sqlite::Error> bulk_upsert_product_attributes(Database& database,
                                                                  std::span<const ProductAttributeRow> rows);

// The bulk upsert, and the deletion of the product's values of that key and date for every supply,
// on the connection of a caller that holds the Database lock (a change of cost prices reads what the
// profit and loss saw before and after it under the same hold).
std::expected<void, sqlite::Error> bulk_upsert_product_attributes(sqlite::Connection& connection,
                                                                  std::span<const ProductAttributeRow> rows);
std::expected<void, sqlite::Error> delete_product_attribute_row(sqlite::Connection& connection, std::int64_t nm_id,
                                                                std::string_view attribute_key,
                                                                std::string_view date);

}  // namespace quillon::db

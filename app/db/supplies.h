#pragma once
// The merchant's supplies to the marketplace's warehouses (table `supplies`), written by the
// supply synchronisations and the materialisation and listed by `get_supplies`.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::db {

struct SupplyRow {
  std::int64_t wb_supply_id = 0;
  std::optional<std::int64_t> wb_preorder_id;
  std::int64_t status_id = 0;
  std::int64_t box_type_id = 0;
  std::string create_date;
  std::optional<std::string> supply_date;
  std::optional<std::string> fact_date;
  std::optional<std::string> updated_date;
  std::optional<std::int64_t> warehouse_id;
  std::string warehouse_name;
  std::optional<std::int64_t> actual_warehouse_id;
  std::string actual_warehouse_name;
  std::optional<double> acceptance_cost;
  std::int64_t total_quantity = 0;
  std::string notes;
  std::string synced_at;  // set by the database on every write; ignored when writing

  static const json::RecordTable& json_table();
};

// Writes each row in order, each committing on its own; the first failing row stops the run and
// the rows before it stay written. A new supply takes every value (and `seller`, else the column's
// default). A stored one keeps what the list answers do not carry: the preorder, warehouse ids and
// acceptance cost when the new value is none, the warehouse names when the new one is "", the
// quantity when the new one is not above 0, and always its notes and seller; the other columns
// and `synced_at` are renewed. Returns the number of rows written.
std::expected<std::int64_t, sqlite::Error> upsert_supplies(Database& database, std::span<const SupplyRow> rows,
                                                          std::optional<std::int64_t> seller = std::nullopt);
// The same statements on the connection of a caller that holds the lock (the materialisation, inside
// its own transaction).
std::expected<std::int64_t, sqlite::Error> upsert_supplies(sqlite::Connection& connection,
                                                          std::span<const SupplyRow> rows,
                                                          std::optional<std::int64_t> seller = std::nullopt);

// Every row of every seller, by shipping date (the creation date where none), newest first, then
// highest supply id first.
std::expected<std::vector<SupplyRow>, sqlite::Error> list_supplies(Database& database);

}  // namespace quillon::db

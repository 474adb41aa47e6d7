#pragma once
// Storage of forecast scenarios (table `cash_bridge_scenario`): each operation is one statement
// under the Database lock. Reading by id and writing by id ignore the seller; only the list
// filters by it. Failures are the database's own.

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "app/cash_bridge/store/cash_bridge_rows.h"
#include "app/db/database.h"
#include "core/sqlite/error.h"
#include "core/sqlite/row.h"

namespace quillon::cash_bridge {

// Newest `updated_at` first (compared as text), then the higher id.
std::expected<std::vector<CashBridgeScenarioRow>, sqlite::Error> list_cash_bridge_scenarios(db::Database& database,
                                                                                            std::int64_t seller_id);

std::expected<std::optional<CashBridgeScenarioRow>, sqlite::Error> get_cash_bridge_scenario(db::Database& database,
                                                                                            std::int64_t id);

// Id 0 inserts every field but the id and answers the new id; any other id updates that row
// (never its seller or `created_at`) and answers the id, whether a row matched or not.
std::expected<std::int64_t, sqlite::Error> upsert_cash_bridge_scenario(db::Database& database,
                                                                       const CashBridgeScenarioRow& row);

std::expected<void, sqlite::Error> delete_cash_bridge_scenario(db::Database& database, std::int64_t id);

// The 20 selected columns in field order.
std::expected<CashBridgeScenarioRow, sqlite::Error> map_cash_bridge_scenario_row(const sqlite::Row& row);

}  // namespace quillon::cash_bridge

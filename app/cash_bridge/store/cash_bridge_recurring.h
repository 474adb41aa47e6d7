#pragma once
// Storage of the recurring outflows every scenario shares (table `cash_bridge_recurring`): each
// operation is one statement under the Database lock; failures are the database's own.

#include <cstdint>
#include <expected>
#include <vector>

#include "app/cash_bridge/store/cash_bridge_rows.h"
#include "app/db/database.h"
#include "core/sqlite/error.h"

namespace quillon::cash_bridge {

// Active or not, by `expense_class`, then `label`, in byte order.
std::expected<std::vector<CashBridgeRecurringRow>, sqlite::Error> list_cash_bridge_recurring(db::Database& database,
                                                                                             std::int64_t seller_id);

// Id 0 inserts and answers the new id; any other id updates that row (never its seller or
// `created_at`) and answers the id, whether a row matched or not.
std::expected<std::int64_t, sqlite::Error> save_cash_bridge_recurring(db::Database& database,
                                                                      const CashBridgeRecurringRow& row);

std::expected<void, sqlite::Error> delete_cash_bridge_recurring(db::Database& database, std::int64_t id);

}  // namespace quillon::cash_bridge

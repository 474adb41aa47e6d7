#pragma once
// Versions before the current one stored a finance line without `rrd_id` under rrd_id 0 (each such
// line replacing the one before, so that one row merged several lines, and counted as an order), a
// geography order without srid under an invented "_noid_…" key, and a product of the article
// refresh without its nmID as product 0 of `known_skus`, the product list of every picker. No run
// removes them. Once per vault, at the start after its database is migrated and open, they are
// removed, and the order days and profit-and-loss metrics of the removed lines' days are written
// again from the remaining lines by the writers a run uses. Each removal has a `_meta` key that marks
// the vault done with it, so that a vault done with the first before the second came gets the second
// alone; the removals, the rewrites and the keys are one transaction: a failure leaves the vault as
// it was, and the next start tries again. A vault without such rows gets the keys alone. Geography
// orders and the product list feed no stored figure: their removal rewrites nothing.

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/db/database.h"
#include "core/sqlite/error.h"

namespace quillon::app {

// Each holds "true" once the vault is done with its removal: the finance lines and geography orders,
// and the product list.
inline constexpr std::string_view invented_keys_removed_key = "invented_keys_removed";
inline constexpr std::string_view invented_products_removed_key = "invented_products_removed";

struct InventedKeysRemoval {
  std::int64_t finance_lines = 0;     // `financial_reports` rows under rrd_id 0
  std::int64_t geography_orders = 0;  // `orders_geo` rows under "_noid_" keys
  std::int64_t known_products = 0;    // `known_skus` rows of nm_id 0
  std::set<std::string> order_days;   // whose `orders` rows were written again
  std::set<std::string> report_days;  // whose profit-and-loss metrics were written again
};

// What went; none when the vault was done with both before.
std::expected<std::optional<InventedKeysRemoval>, sqlite::Error> remove_invented_keys(db::Database& database);

}  // namespace quillon::app

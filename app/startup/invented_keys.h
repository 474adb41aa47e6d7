#pragma once
// Versions before the current one stored a finance line without `rrd_id` under rrd_id 0 (each such
// line replacing the one before, so that one row merged several lines, and counted as an order) and
// a geography order without srid under an invented "_noid_…" key. No run removes them. Once per
// vault, at the start after its database is migrated and open, they are removed, and the order days
// and profit-and-loss metrics of the removed lines' days are written again from the remaining lines
// by the writers a run uses. The removal, the rewrites and the `_meta` key that marks the vault done
// are one transaction: a failure leaves the vault as it was, and the next start tries again. A vault
// without such rows gets the key alone. Geography orders feed no stored figure: their removal
// rewrites nothing.

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/db/database.h"
#include "core/sqlite/error.h"

namespace quillon::app {

// Holds "true" once the vault is done.
inline constexpr std::string_view invented_keys_removed_key = "invented_keys_removed";

struct InventedKeysRemoval {
  std::int64_t finance_lines = 0;     // `financial_reports` rows under rrd_id 0
  std::int64_t geography_orders = 0;  // `orders_geo` rows under "_noid_" keys
  std::set<std::string> order_days;   // whose `orders` rows were written again
  std::set<std::string> report_days;  // whose profit-and-loss metrics were written again
};

// What went; none when the vault was done before.
std::expected<std::optional<InventedKeysRemoval>, sqlite::Error> remove_invented_keys(db::Database& database);

}  // namespace quillon::app

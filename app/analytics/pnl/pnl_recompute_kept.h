#pragma once
// The recompute that changes of cost prices asked for and that has not finished, kept in `_meta`
// under "pnl_recompute_pending" from the commit of the change until the commit of the recompute's
// last step, so that a start after a crash or a power cut runs what is left (pnl_recompute.h).
// The value is JSON, {"every_product":false,"products":[{"nm_id":7,"from":"2024-05-12"}]}, each
// product from the first day it reaches ("" for every day).
//
// Both operations run on a connection whose lock the caller holds, inside the caller's transaction
// where they must commit with other writes. A database without `_meta` has the table made.

#include <expected>
#include <optional>
#include <string_view>

#include "app/analytics/pnl/cost_price_reach.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

inline constexpr std::string_view kept_pnl_recompute_key = "pnl_recompute_pending";

// The kept request; none when nothing is kept. A value that does not read asks for every product
// of every day, as a cost history that cannot be read does.
std::expected<std::optional<CostPriceReach>, sqlite::Error> read_kept_pnl_recompute(sqlite::Connection& connection);

// Keeps `reach`, or removes the key when it is empty.
std::expected<void, sqlite::Error> keep_pnl_recompute(sqlite::Connection& connection, const CostPriceReach& reach);

}  // namespace quillon::analytics

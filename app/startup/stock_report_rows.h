#pragma once
// Versions before the current one stored the stock report's StocksMp, OrderCount and BuyoutCount
// rows under the funnel's period "selected", where the funnel's totals counted them with its own.
// Such a row is told by the StocksMp row of its fetch day, business day and product under
// "selected" (the funnel has no StocksMp). Once per vault, at the start after its database is
// migrated and open, they take the stock report's own period, market::stock_report_period, as a run
// stores them now; where that day's row is stored under the stock report's period as well, the
// row stored now stays and the older one goes. The change and the `_meta` key that marks the vault
// done are one transaction: a failure leaves the vault as it was, and the next start tries again. A
// vault without such rows gets the key alone.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "app/db/database.h"
#include "core/sqlite/error.h"

namespace quillon::app {

// Holds "true" once the vault is done with the relabelling.
inline constexpr std::string_view stock_report_rows_relabelled_key = "stock_report_rows_relabelled";

struct StockReportRelabel {
  std::int64_t relabelled = 0;          // `analytics` rows moved to the stock report's period
  std::int64_t duplicates_removed = 0;  // rows of a day stored under both periods, removed for the newer form
};

// What changed; none when the vault was done before.
std::expected<std::optional<StockReportRelabel>, sqlite::Error> relabel_stock_report_rows(db::Database& database);

}  // namespace quillon::app

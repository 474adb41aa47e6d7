/*
 * Empties the stored plans or the product attributes and reports how many rows went. Plans are
 * cleared directly, while attributes go through `change_cost_prices`, which takes the deletion as
 * a callback.
 */
#include "app/commands/clear_commands.h"

#include "app/analytics/pnl/pnl_recompute.h"
#include "app/db/data_resets.h"
#include "app/db/storage_errors.h"

namespace quillon::app {

std::expected<std::int64_t, std::string> clear_all_plans(AppState& state) {
  return db::with_error_text(db::clear_plan_values(*state.db));
}

std::expected<std::int64_t, std::string> clear_all_product_attributes(AppState& state, const webview::AppHandle& app) {
  std::int64_t deleted = 0;
  auto cleared = analytics::change_cost_prices(
      state, app, [&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
        auto count = db::clear_product_attributes(connection);
        if (!count) return std::unexpected(std::move(count.error()));
        // The callback's result has no room for a number, so the count leaves through the captured
        // variable.
        deleted = *count;
        return {};
      });
  if (!cleared) return std::unexpected(db::format_sql_error(cleared.error()));
  return deleted;
}

}  // namespace quillon::app

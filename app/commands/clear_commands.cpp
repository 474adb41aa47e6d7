#include "app/commands/clear_commands.h"

#include "app/commands/storage_errors.h"
#include "app/db/data_resets.h"

namespace quillon::app {

std::expected<std::int64_t, std::string> clear_all_plans(AppState& state) {
  return with_error_text(db::clear_plan_values(*state.db));
}

std::expected<std::int64_t, std::string> clear_all_product_attributes(AppState& state) {
  return with_error_text(db::clear_product_attributes(*state.db));
}

}  // namespace quillon::app

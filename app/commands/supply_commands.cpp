#include "app/commands/supply_commands.h"

#include "app/commands/storage_errors.h"
#include "app/db/database.h"

namespace quillon::app {

std::expected<std::vector<db::SupplyRow>, std::string> get_supplies(AppState& state) {
  return with_error_text(db::list_supplies(*state.db));
}

}  // namespace quillon::app

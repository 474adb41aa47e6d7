/*
 * Answers the stored supplies just as the database layer lists them, with failures as text.
 */
#include "app/commands/supply_commands.h"

#include "app/db/database.h"
#include "app/db/storage_errors.h"

namespace quillon::app {

std::expected<std::vector<db::SupplyRow>, std::string> get_supplies(AppState& state) {
  return db::with_error_text(db::list_supplies(*state.db));
}

}  // namespace quillon::app

#pragma once
// The stored supplies as the interface lists them.

#include <expected>
#include <string>
#include <vector>

#include "app/db/supplies.h"
#include "app/state/app_state.h"

namespace quillon::app {

// Failure: "Ошибка: " and the database error's text.
std::expected<std::vector<db::SupplyRow>, std::string> get_supplies(AppState& state);

}  // namespace quillon::app

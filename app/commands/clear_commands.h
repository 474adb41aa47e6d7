#pragma once
// The settings' two clear-all commands; each answers the number of rows deleted. Storage errors
// answer "Ошибка: " and the database error's text.

#include <cstdint>
#include <expected>
#include <string>

#include "app/state/app_state.h"

namespace quillon::app {

std::expected<std::int64_t, std::string> clear_all_plans(AppState& state);
std::expected<std::int64_t, std::string> clear_all_product_attributes(AppState& state);

}  // namespace quillon::app

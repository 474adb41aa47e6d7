#pragma once
// The settings' two clear-all commands; each answers the number of rows deleted. Storage errors
// answer "Ошибка: " and the database error's text. Clearing cost prices has the profit and loss
// recomputed in the background (app/analytics/pnl/pnl_recompute.h).

#include <cstdint>
#include <expected>
#include <string>

#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

std::expected<std::int64_t, std::string> clear_all_plans(AppState& state);
std::expected<std::int64_t, std::string> clear_all_product_attributes(AppState& state, const webview::AppHandle& app);

}  // namespace quillon::app

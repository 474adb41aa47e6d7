#pragma once
// The dashboard's load (`load_dashboard_data`): the metric rows of a period, of every product or of
// one, the product picker's list and the first and last day of the whole table. It only reads; each
// read takes the database lock for itself. The first failing read answers its text and no log line.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app/analytics/store/normalized_metrics.h"
#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::analytics {

// An absent `date_from` / `date_to` is the table's first / last day; a given one is used as it is,
// "" included. `sku_id` 0 selects the account-level rows.
std::expected<DashboardData, std::string> load_dashboard_data(std::optional<std::string> date_from,
                                                              std::optional<std::string> date_to,
                                                              std::optional<std::int64_t> sku_id, app::AppState& state,
                                                              const webview::AppHandle& app);

}  // namespace quillon::analytics

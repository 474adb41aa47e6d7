#pragma once
// The cash bridge's commands. The scenario and recurring-outflow commands answer a storage failure
// with the database error's own text; the roll forward uses its own Russian prefixes.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app/db/cash_bridge_rows.h"
#include "app/state/app_state.h"

namespace quillon::cash_bridge {

std::expected<std::vector<db::CashBridgeScenarioRow>, std::string> cash_bridge_list_scenarios(app::AppState& state);
// Stamps `updated_at` (and an empty `created_at`) with the current local time; seller 0 becomes 1.
std::expected<std::int64_t, std::string> cash_bridge_save_scenario(db::CashBridgeScenarioRow scenario,
                                                                  app::AppState& state);
std::expected<void, std::string> cash_bridge_delete_scenario(std::int64_t id, app::AppState& state);
// Re-anchors a stored scenario on the current week's Monday and answers it as written.
std::expected<db::CashBridgeScenarioRow, std::string> cash_bridge_roll_forward(std::int64_t scenario_id,
                                                                              app::AppState& state);

std::expected<std::vector<db::CashBridgeRecurringRow>, std::string> cash_bridge_list_recurring(app::AppState& state);
std::expected<std::int64_t, std::string> cash_bridge_save_recurring(db::CashBridgeRecurringRow recurring,
                                                                   app::AppState& state);
std::expected<void, std::string> cash_bridge_delete_recurring(std::int64_t id, app::AppState& state);

}  // namespace quillon::cash_bridge

#pragma once
// The cash bridge's commands. The scenario and recurring-outflow commands answer a storage failure
// with the database error's own text; the roll forward uses its own Russian prefixes.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/cash_bridge/documents.h"
#include "app/cash_bridge/recurring.h"
#include "app/cash_bridge/reserve.h"
#include "app/cash_bridge/store/cash_bridge_rows.h"
#include "app/state/app_state.h"

namespace quillon::cash_bridge {

std::expected<std::vector<CashBridgeScenarioRow>, std::string> cash_bridge_list_scenarios(app::AppState& state);
// Stamps `updated_at` (and an empty `created_at`) with the current local time; seller 0 becomes 1.
std::expected<std::int64_t, std::string> cash_bridge_save_scenario(CashBridgeScenarioRow scenario,
                                                                   app::AppState& state);
std::expected<void, std::string> cash_bridge_delete_scenario(std::int64_t id, app::AppState& state);
// Re-anchors a stored scenario on the current week's Monday and answers it as written.
std::expected<CashBridgeScenarioRow, std::string> cash_bridge_roll_forward(std::int64_t scenario_id,
                                                                           app::AppState& state);

std::expected<std::vector<CashBridgeRecurringRow>, std::string> cash_bridge_list_recurring(app::AppState& state);
std::expected<std::int64_t, std::string> cash_bridge_save_recurring(CashBridgeRecurringRow recurring,
                                                                    app::AppState& state);
std::expected<void, std::string> cash_bridge_delete_recurring(std::int64_t id, app::AppState& state);
// Candidates proposed from the whole ledger; stores nothing.
std::expected<std::vector<RecurringCandidate>, std::string> detect_recurring_now(app::AppState& state);

// Payouts proposed from the marketplace balance typed in; a scenario that does not read gives the defaults.
std::expected<std::vector<WbWeekPayout>, std::string> suggest_wb_payouts(double current_rub, double for_withdraw_rub,
                                                                        std::optional<std::int64_t> scenario_id,
                                                                        app::AppState& state);
// Payouts proposed from the ledger's income after today within the horizon.
std::expected<std::vector<WbWeekPayout>, std::string> suggest_wb_payouts_from_dds(
    std::optional<std::int64_t> scenario_id, app::AppState& state);
// The reserve from the paid outflows of the months before the current one.
std::expected<ReserveSuggestion, std::string> cash_bridge_suggest_reserve(app::AppState& state);

}  // namespace quillon::cash_bridge

#pragma once
// The ledger's four reports as commands. Each calls its report once and answers its record, or
// "Ошибка: " followed by the database error's text; a poisoned database lock answers
// "db mutex poisoned" alone. An absent or null `groupBy` groups by month; an absent or null
// `asOfDate` is today's local date.

#include <expected>
#include <optional>
#include <string>

#include "app/ledger/records/report_rows.h"
#include "app/state/app_state.h"

namespace quillon::ledger {

std::expected<DdsOverview, std::string> dds_get_overview(std::string date_from, std::string date_to,
                                                         std::optional<std::string> group_by, app::AppState& state);
std::expected<DdsPnlReport, std::string> dds_get_pnl(std::string date_from, std::string date_to,
                                                     std::optional<std::string> group_by, app::AppState& state);
std::expected<DdsAccountsOverview, std::string> dds_get_accounts_overview(std::string date_from, std::string date_to,
                                                                          std::optional<std::string> group_by,
                                                                          app::AppState& state);
std::expected<DdsOpenAmounts, std::string> dds_get_open_amounts(std::optional<std::string> as_of_date,
                                                                app::AppState& state);

}  // namespace quillon::ledger

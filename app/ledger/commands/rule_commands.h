#pragma once
// The ledger's mapping-rule commands and reclassification: each calls one storage operation of
// mapping_rules.h and answers its value, or "Ошибка: " followed by the database error's text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/ledger/records/reference_rows.h"
#include "app/state/app_state.h"

namespace quillon::ledger {

std::expected<std::vector<DdsMappingRuleRow>, std::string> dds_get_mapping_rules(app::AppState& state);
std::expected<std::int64_t, std::string> dds_save_mapping_rule(DdsMappingRuleRow rule, app::AppState& state);
std::expected<void, std::string> dds_delete_mapping_rule(std::int64_t id, app::AppState& state);
// `only_uncategorized` absent means true. Answers the number of transactions a rule was applied to.
std::expected<std::int64_t, std::string> dds_reclassify_transactions(std::optional<bool> only_uncategorized,
                                                                     app::AppState& state);

}  // namespace quillon::ledger

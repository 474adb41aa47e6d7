/*
 * Exposes the mapping-rule storage as commands: each passes its arguments to one storage call on
 * the shared database and turns a database error into text.
 */
#include "app/ledger/commands/rule_commands.h"

#include "app/db/storage_errors.h"
#include "app/ledger/store/mapping_rules.h"

namespace quillon::ledger {

using db::with_error_text;

std::expected<std::vector<DdsMappingRuleRow>, std::string> dds_get_mapping_rules(app::AppState& state) {
  return with_error_text(get_dds_mapping_rules(*state.db));
}

std::expected<std::int64_t, std::string> dds_save_mapping_rule(DdsMappingRuleRow rule, app::AppState& state) {
  return with_error_text(save_dds_mapping_rule(*state.db, rule));
}

std::expected<void, std::string> dds_delete_mapping_rule(std::int64_t id, app::AppState& state) {
  return with_error_text(delete_dds_mapping_rule(*state.db, id));
}

std::expected<std::int64_t, std::string> dds_reclassify_transactions(std::optional<bool> only_uncategorized,
                                                                     app::AppState& state) {
  // Left out, the flag narrows the run to uncategorized transactions; a caller must pass false
  // explicitly to have the others reconsidered too.
  return with_error_text(reclassify_dds_transactions(*state.db, only_uncategorized.value_or(true)));
}

}  // namespace quillon::ledger

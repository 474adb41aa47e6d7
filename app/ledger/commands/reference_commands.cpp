/*
 * Passes the reference data commands on to the store. Each command takes the database from the
 * application state, makes one store call and puts the result through with_error_text, which turns
 * a storage error into the text the caller gets. The commands check nothing themselves and keep no
 * state of their own.
 */
#include "app/ledger/commands/reference_commands.h"

#include "app/db/storage_errors.h"
#include "app/ledger/store/reference_store.h"

namespace quillon::ledger {

using db::with_error_text;

// `state.db` is dereferenced without a test here and in the commands below, so it must be set
// before any of them runs.
std::expected<std::vector<DdsAccountRow>, std::string> dds_get_accounts(app::AppState& state) {
  return with_error_text(get_dds_accounts(*state.db));
}

// The record is taken by value, so the store works on the command's own copy and the caller's
// record is untouched.
std::expected<std::int64_t, std::string> dds_save_account(DdsAccountRow account, app::AppState& state) {
  return with_error_text(save_dds_account(*state.db, account));
}

std::expected<void, std::string> dds_delete_account(std::int64_t id, app::AppState& state) {
  return with_error_text(delete_dds_account(*state.db, id));
}

std::expected<std::vector<DdsCategoryRow>, std::string> dds_get_categories(app::AppState& state) {
  return with_error_text(get_dds_categories(*state.db));
}

std::expected<std::int64_t, std::string> dds_save_category(DdsCategoryRow category, app::AppState& state) {
  return with_error_text(save_dds_category(*state.db, category));
}

std::expected<void, std::string> dds_delete_category(std::int64_t id, app::AppState& state) {
  return with_error_text(delete_dds_category(*state.db, id));
}

std::expected<std::vector<DdsCounterpartyRow>, std::string> dds_get_counterparties(app::AppState& state) {
  return with_error_text(get_dds_counterparties(*state.db));
}

std::expected<std::int64_t, std::string> dds_save_counterparty(DdsCounterpartyRow counterparty,
                                                               app::AppState& state) {
  return with_error_text(save_dds_counterparty(*state.db, counterparty));
}

std::expected<void, std::string> dds_delete_counterparty(std::int64_t id, app::AppState& state) {
  return with_error_text(delete_dds_counterparty(*state.db, id));
}

}  // namespace quillon::ledger

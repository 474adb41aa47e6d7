#pragma once
// The ledger's account, category and counterparty commands: each calls one storage operation of
// reference_store.h and answers its value, or "Ошибка: " followed by the database error's text.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app/ledger/records/reference_rows.h"
#include "app/state/app_state.h"

namespace quillon::ledger {

std::expected<std::vector<DdsAccountRow>, std::string> dds_get_accounts(app::AppState& state);
std::expected<std::int64_t, std::string> dds_save_account(DdsAccountRow account, app::AppState& state);
std::expected<void, std::string> dds_delete_account(std::int64_t id, app::AppState& state);

std::expected<std::vector<DdsCategoryRow>, std::string> dds_get_categories(app::AppState& state);
std::expected<std::int64_t, std::string> dds_save_category(DdsCategoryRow category, app::AppState& state);
std::expected<void, std::string> dds_delete_category(std::int64_t id, app::AppState& state);

std::expected<std::vector<DdsCounterpartyRow>, std::string> dds_get_counterparties(app::AppState& state);
std::expected<std::int64_t, std::string> dds_save_counterparty(DdsCounterpartyRow counterparty,
                                                               app::AppState& state);
std::expected<void, std::string> dds_delete_counterparty(std::int64_t id, app::AppState& state);

}  // namespace quillon::ledger

#pragma once
// The ledger journal's commands. All but clearing call one storage operation of transactions.h and
// answer its value, or "Ошибка: " followed by the database error's text.
//
// Clearing the ledger holds the Database lock from before its automatic snapshot ("pre_dds_clear")
// until both deletes are done, so that every row it deletes is in the snapshot; the deletes run in
// one transaction begun after the snapshot. It answers the number of transactions deleted, or
// "db mutex poisoned", "Не удалось создать резервную копию перед очисткой: " + the snapshot error
// (nothing deleted), "Ошибка очистки ДДС: " + the database message (nothing deleted).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app/ledger/records/transaction_rows.h"
#include "app/state/app_state.h"
#include "core/json/writer.h"

namespace quillon::ledger {

// An absent filter sets no condition. The list is written as JSON straight from the journal's rows.
std::expected<json::Written, std::string> dds_list_transactions(std::optional<DdsTransactionFilter> filter,
                                                                app::AppState& state);
// The journal tab's page of the filter's rows after `after` or before `before` (list_journal_page_json),
// and the figures of all its rows.
std::expected<json::Written, std::string> dds_journal_page(std::optional<DdsTransactionFilter> filter,
                                                           std::optional<JournalKey> after,
                                                           std::optional<JournalKey> before, app::AppState& state);
std::expected<JournalTotals, std::string> dds_journal_totals(std::optional<DdsTransactionFilter> filter,
                                                             app::AppState& state);
std::expected<std::int64_t, std::string> dds_save_transaction(DdsTransactionRow tx, app::AppState& state);
std::expected<void, std::string> dds_delete_transaction(std::int64_t id, app::AppState& state);
// An absent `paid_date` keeps the row's date.
std::expected<void, std::string> dds_mark_transaction_paid(std::int64_t id, std::optional<std::string> paid_date,
                                                           app::AppState& state);
std::expected<std::int64_t, std::string> dds_clear_data(app::AppState& state);

}  // namespace quillon::ledger

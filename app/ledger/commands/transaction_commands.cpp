/*
 * Carries out the journal's commands by handing their arguments to the transaction storage and
 * turning database errors into text. An absent filter becomes a default-constructed one on the
 * way, so the storage functions need not handle its absence. Clearing is the exception: it takes
 * the database connection itself and runs two steps on it, a snapshot and then the deletion.
 */
#include "app/ledger/commands/transaction_commands.h"

#include <string_view>
#include <utility>

#include "app/app_context.h"
#include "app/db/data_resets.h"
#include "app/db/storage_errors.h"
#include "app/ledger/store/transactions.h"
#include "vault/snapshots/snapshot_store.h"

namespace quillon::ledger {
namespace {

// Both prefixes end with a space because the error's message is appended to them directly.
constexpr std::string_view snapshot_failed_prefix = "Не удалось создать резервную копию перед очисткой: ";
constexpr std::string_view clear_failed_prefix = "Ошибка очистки ДДС: ";

}  // namespace

using db::with_error_text;

std::expected<json::Written, std::string> dds_list_transactions(std::optional<DdsTransactionFilter> filter,
                                                                app::AppState& state) {
  auto written = with_error_text(list_dds_transactions_json(*state.db, filter.value_or(DdsTransactionFilter{})));
  // The error is rebuilt by hand because the value type changes from the storage's result to
  // json::Written, the type that marks an answer as JSON text already written.
  if (!written) return std::unexpected(std::move(written.error()));
  return json::Written{std::move(*written)};
}

std::expected<json::Written, std::string> dds_journal_page(std::optional<DdsTransactionFilter> filter,
                                                           std::optional<JournalKey> after,
                                                           std::optional<JournalKey> before, app::AppState& state) {
  auto written =
      with_error_text(list_journal_page_json(*state.db, filter.value_or(DdsTransactionFilter{}), after, before));
  if (!written) return std::unexpected(std::move(written.error()));
  return json::Written{std::move(*written)};
}

std::expected<JournalTotals, std::string> dds_journal_totals(std::optional<DdsTransactionFilter> filter,
                                                             app::AppState& state) {
  return with_error_text(sum_journal(*state.db, filter.value_or(DdsTransactionFilter{})));
}

std::expected<std::int64_t, std::string> dds_save_transaction(DdsTransactionRow tx, app::AppState& state) {
  return with_error_text(save_dds_transaction(*state.db, tx));
}

std::expected<void, std::string> dds_delete_transaction(std::int64_t id, app::AppState& state) {
  return with_error_text(delete_dds_transaction(*state.db, id));
}

std::expected<void, std::string> dds_mark_transaction_paid(std::int64_t id, std::optional<std::string> paid_date,
                                                           app::AppState& state) {
  // The optional date is passed on as it is, since its absence has a meaning of its own to the
  // storage.
  return with_error_text(mark_dds_transaction_paid(*state.db, id, paid_date));
}

std::expected<std::int64_t, std::string> dds_clear_data(app::AppState& state) {
  // Filled inside the callback on both of its paths. Its initial value, a count of 0, is never
  // answered: if the callback does not run, the error in `held` is returned instead.
  std::expected<std::int64_t, std::string> outcome;
  // The callback puts its own failures in `outcome` and returns success, so that their finished
  // texts are not mixed with the database errors that with_connection reports through `held`.
  auto held = state.db->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto snapshot = vault::create_auto(connection, state.vault_root, "pre_dds_clear", APP_VERSION);
    if (!snapshot) {
      // Returning here, before the deletion is reached, is what keeps the data when no snapshot
      // could be made.
      outcome = std::unexpected(std::string(snapshot_failed_prefix) + snapshot.error().message());
      return {};
    }
    outcome = with_error_text(db::clear_dds_data(connection), clear_failed_prefix);
    return {};
  });
  if (!held) return std::unexpected(std::move(held.error().message));
  return outcome;
}

}  // namespace quillon::ledger

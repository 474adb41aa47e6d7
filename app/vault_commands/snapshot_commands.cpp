/*
 * Passes snapshot requests on to the vault's functions and turns their errors into text. Most of
 * them need just the vault root. Creation reads through the shared connection, so it runs inside
 * with_live_connection; a restore replaces the file under that connection, so it first takes the
 * rewrite guard and then goes through swap_and_reopen.
 */
#include "app/vault_commands/snapshot_commands.h"

#include <utility>

#include "app/app_context.h"
#include "app/state/cabinet_rewrite_guard.h"
#include "app/vault_commands/live_connection.h"
#include "app/vault_commands/swap_and_reopen.h"
#include "app/vault_commands/vault_error_text.h"
#include "vault/snapshots/snapshot_index.h"
#include "vault/snapshots/snapshot_restore.h"

namespace quillon::app {

std::expected<std::vector<vault::SnapshotEntry>, std::string> vault_list_snapshots(AppState& state) {
  return with_vault_error_text(vault::list_snapshots(state.vault_root));
}

std::expected<std::string, std::string> vault_create_snapshot(vault::CreateSnapshotArgs args, AppState& state) {
  return with_live_connection(*state.db, [&](sqlite::Connection& connection) {
    // The note is moved out of the captured args, which is sound because with_live_connection
    // calls the work at most once.
    return vault::create_manual_snapshot(connection, state.vault_root, std::move(args.note), APP_VERSION);
  });
}

std::expected<void, std::string> vault_delete_snapshot(std::string id, AppState& state) {
  return with_vault_error_text(vault::delete_snapshot(state.vault_root, id));
}

std::expected<vault::IntegrityReport, std::string> vault_verify_snapshot(std::string id, AppState& state) {
  return with_vault_error_text(vault::verify_snapshot(state.vault_root, id));
}

std::expected<void, std::string> vault_restore_snapshot(std::string id, AppState& state) {
  // Kept in a named local so that the guard lasts until the function returns, past the reopening
  // and the request for the sums.
  const auto hold = CabinetRewriteGuard::begin(state, CabinetRewrite::restore);
  if (!hold) return std::unexpected(hold.error());
  auto restored = swap_and_reopen(*state.db, state.vault_root, FileReplacement::restore,
                                  [&] { return with_vault_error_text(vault::restore_snapshot(state.vault_root, id)); });
  // The restored file's sums are checked against its rows, and built where it has none.
  if (restored) state.sums_keeping->request();
  // A restore that failed comes back as an error here even when the file was reopened, and then no
  // sums are requested.
  return restored;
}

std::expected<vault::GcReport, std::string> vault_gc_snapshots(std::optional<vault::GcSnapshotsArgs> args,
                                                               AppState& state) {
  std::uint64_t max_auto = vault::default_max_auto_snapshots;
  std::uint64_t max_total = vault::default_max_total_size_bytes;
  // A policy replaces both limits together: one with 3 snapshots and 1000 bytes leaves neither
  // default in force, while args without a policy keep both.
  if (args && args->policy) {
    max_auto = args->policy->max_auto_snapshots;
    max_total = args->policy->max_total_size_bytes;
  }
  return with_vault_error_text(vault::gc_snapshots(state.vault_root, max_auto, max_total));
}

}  // namespace quillon::app

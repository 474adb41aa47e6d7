#include "app/startup/recovery_commands.h"

#include "app/vault_commands/vault_error_text.h"
#include "vault/snapshots/snapshot_restore.h"

namespace quillon::app {

std::optional<RecoveryInfo> recovery_get_state(AppState& state) {
  if (!state.recovery) return std::nullopt;
  return *state.recovery;
}

std::expected<void, std::string> recovery_restore_snapshot(std::string id, AppState& state) {
  if (!state.recovery) return std::unexpected("Recovery mode не активен");
  // In recovery mode no connection to the vault file is open: the placeholder is in memory.
  return with_vault_error_text(vault::restore_snapshot(state.vault_root, id));
}

}  // namespace quillon::app

/*
 * Rewrites the active vault's folder in bootstrap.json by reading the file, changing the matching
 * entry in memory and writing everything back.
 */
#include "app/first_time/active_vault_path.h"

#include "app/vault_commands/vault_error_text.h"
#include "vault/bootstrap.h"

namespace quillon::app {

std::expected<void, std::string> set_active_vault_path(const std::filesystem::path& folder) {
  const auto path = vault::bootstrap_path();
  if (!path) return std::unexpected(path.error().message());
  auto read = vault::read_bootstrap(*path);
  if (!read) return std::unexpected(read.error().message());
  // A successful read can still hold no bootstrap, which is an error here.
  if (!*read) return std::unexpected("bootstrap.json не найден");
  vault::Bootstrap& bootstrap = **read;
  bool matched = false;
  // There is no break, so every entry carrying the active id gets the new folder.
  for (vault::VaultEntry& entry : bootstrap.vaults) {
    if (entry.id != bootstrap.active_vault_id) continue;
    entry.path = folder;
    matched = true;
  }
  if (!matched) return std::unexpected("Активный VaultEntry не найден в bootstrap.json");
  return with_vault_error_text(vault::write_bootstrap(*path, bootstrap));
}

}  // namespace quillon::app

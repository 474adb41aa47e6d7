#pragma once
// The short-lived connections the vault layer opens itself (safe migration, trial copies,
// snapshot verification): the standard flags and busy timeout, no pragma, no schema set-up.

#include <expected>
#include <filesystem>

#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// The path's own bytes go to SQLite unchanged, so a folder name that is not valid UTF-8 still opens
// the file it names. `flags` defaults to read-write, create, URI names, no internal mutex.
std::expected<sqlite::Connection, VaultError> open_vault_connection(const std::filesystem::path& path,
                                                                    int flags = sqlite::default_open_flags);

}  // namespace quillon::vault

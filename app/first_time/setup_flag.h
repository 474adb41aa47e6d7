#pragma once
// The first-time setup flag, "first_time_completed" in the open vault's `_meta`: setup counts as
// done only when it holds exactly "true".

#include <expected>
#include <string>

#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::app {

// True while setup is pending. Fails with "db mutex poisoned" or the vault error's text.
std::expected<bool, std::string> setup_is_pending(db::Database& database);

// Stores "true".
std::expected<void, std::string> mark_setup_done(db::Database& database);

// Stores "true" through a connection the caller holds, such as one of its own to a vault copy.
std::expected<void, vault::VaultError> write_setup_done(sqlite::Connection& connection);

}  // namespace quillon::app

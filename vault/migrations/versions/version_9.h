#pragma once
// Schema version 9: the six tables of the automatic responses (rules, template groups, templates,
// the sending queue, the audit log and the per-seller settings), seeded with a working default
// configuration for seller 1 that never switches automatic sending on.

#include <expected>

#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::vault {

std::expected<void, VaultError> migrate_v9(sqlite::Connection& connection);

// The settings row unless seller 1 has one; the groups, templates and rules only into an empty rule
// set. Every seeded time column holds one and the same "+00:00" text.
std::expected<void, VaultError> seed_v9(sqlite::Connection& connection);

}  // namespace quillon::vault

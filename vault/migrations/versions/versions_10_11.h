#pragma once
// Schema versions 10 and 11: the vault-wide references of warehouse geography, of the marketplace's
// stores and of delivery destinations, seeded from data built into the application, with the history
// of the localization index and the two tables of the warehouse-speed refresh. Reference seeds fill
// only empty tables.

#include <expected>

#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::vault {

std::expected<void, VaultError> migrate_v10(sqlite::Connection& connection);
std::expected<void, VaultError> migrate_v11(sqlite::Connection& connection);

std::expected<void, VaultError> seed_v10(sqlite::Connection& connection);
// Fills whichever of the store and destination tables is empty.
std::expected<void, VaultError> seed_v11(sqlite::Connection& connection);

}  // namespace quillon::vault

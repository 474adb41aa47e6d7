#pragma once
// How a migration written as code runs: its table batch and its seed in one deferred transaction,
// committed together or rolled back together.

#include <expected>
#include <string_view>

#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::vault {

using SeedFunction = std::expected<void, VaultError> (*)(sqlite::Connection&);

std::expected<void, VaultError> create_and_seed(sqlite::Connection& connection, std::string_view table_batch,
                                                SeedFunction seed);

}  // namespace quillon::vault

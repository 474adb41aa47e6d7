#pragma once
// What a new vault's database holds before the seller writes anything, for the import's emptiness
// check: a database in memory set up as the first start sets up the vault's file (the schema
// set-up with its seeds, the migrations with theirs, and the set-up once more, as the start opens
// the migrated file again).

#include <expected>
#include <string_view>

#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::app {

std::expected<sqlite::Connection, vault::VaultError> open_new_vault_seeds(std::string_view vault_id);

}  // namespace quillon::app

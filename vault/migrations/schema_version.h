#pragma once
// The schema version of a vault database lives in SQLite's `PRAGMA user_version`: 0 for a file that
// was never stamped, then 1 to CURRENT_SCHEMA_VERSION.

#include <cstdint>
#include <expected>

#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::vault {

inline constexpr std::uint32_t CURRENT_SCHEMA_VERSION = 17;

// The low 32 bits of the stored number, read unsigned: a stored -1 reads as 4294967295.
std::expected<std::uint32_t, VaultError> read_user_version(sqlite::Connection& connection);

std::expected<void, VaultError> write_user_version(sqlite::Connection& connection, std::uint32_t version);

// Whether the database holds any table besides SQLite's own and `_meta`.
std::expected<bool, VaultError> count_user_tables(sqlite::Connection& connection);

}  // namespace quillon::vault

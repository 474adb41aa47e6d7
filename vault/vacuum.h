#pragma once
// Whole-database copies with SQLite's VACUUM INTO. The target is a bound parameter, so a path with
// an apostrophe (a folder named O'Brien) needs no quoting.

#include <expected>
#include <filesystem>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// Copies the database of an open connection, including what its write-ahead log holds. The
// connection must be outside any transaction. An existing target is not removed: SQLite refuses to
// write over a non-empty file.
std::expected<void, sqlite::Error> vacuum_into(sqlite::Connection& connection, const std::filesystem::path& target);

// Copies the database file at `source` to `target`, replacing a file left there before.
std::expected<void, VaultError> vacuum_copy(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace quillon::vault

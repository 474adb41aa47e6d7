#pragma once
// `_meta`, the key–value table inside the vault's database: the vault's identity, the schema
// version as text, the migration and application-version history and application flags. Every
// value is text ("1", "13", "true"). The operations run on the connection they are given and take
// no lock of their own; `init_meta` runs no transaction, so keys written before a failure stay.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// The creation statement, kept word for word: SQLite stores its text as the table's definition.
inline constexpr std::string_view meta_table_ddl =
    "CREATE TABLE IF NOT EXISTS _meta (\n"
    "            key TEXT PRIMARY KEY,\n"
    "            value TEXT NOT NULL,\n"
    "            updated_at TEXT NOT NULL DEFAULT (datetime('now'))\n"
    "        );";

// Creates the table and stamps the database as schema version 1; a second call overwrites every
// key it writes, `created_at` included.
std::expected<void, VaultError> init_meta(sqlite::Connection& connection, std::string_view vault_id,
                                          std::string_view app_version);

// The key's value; none when the key or the whole table is absent.
std::expected<std::optional<std::string>, VaultError> meta_get(sqlite::Connection& connection, std::string_view key);

// Inserts the key or replaces its value; `updated_at` becomes SQLite's datetime('now').
std::expected<void, VaultError> meta_set(sqlite::Connection& connection, std::string_view key,
                                         std::string_view value);

// The current UTC time as `_meta` keeps it: RFC 3339 with the offset written "+00:00".
std::string meta_time_now();

}  // namespace quillon::vault

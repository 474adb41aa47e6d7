#pragma once
// Reading `raw_index`. Each function runs on the vault's connection, which the caller reaches by
// holding the Database lock; database failures are the Sqlite kind of VaultError.

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "core/sqlite/connection.h"
#include "core/sqlite/row.h"
#include "vault/raw_store/raw_index_entry.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// Columns 0 to 8 in table order. `fetched_at` is read as any RFC 3339 text and converted to UTC;
// text that does not parse fails the row with a conversion error of column 5.
std::expected<RawIndexEntry, sqlite::Error> raw_entry_from_row(const sqlite::Row& row);

// The stored form of `fetched_at` and of the listing's bounds: RFC 3339 UTC written "+00:00".
std::string raw_fetched_at_text(time::UtcInstant instant);

std::expected<bool, VaultError> raw_key_exists(sqlite::Connection& connection, std::string_view key);

std::expected<std::optional<RawIndexEntry>, VaultError> get_raw_entry(sqlite::Connection& connection,
                                                                      std::string_view key);

// Newest first. The bounds compare as text with the stored form; one row that does not read fails
// the whole listing.
std::expected<std::vector<RawIndexEntry>, VaultError> list_raw_entries(sqlite::Connection& connection,
                                                                       const RawQuery& query);

}  // namespace quillon::vault

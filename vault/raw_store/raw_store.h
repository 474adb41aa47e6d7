#pragma once
// The raw store: one zstd copy of every raw answer a synchronisation keeps (and of imported
// statement files), under a content key (raw_key.h), with its metadata in `raw_index`. A stored row
// names its answer by that key in its `raw_ref_sha` column.
//
// The functions that take the connection run while the caller holds the Database lock for the whole
// call (the lock is not re-entrant, so they take none themselves); the file writes, renames and
// deletions happen under it too. Statements are prepared per call; `root` is the vault folder.
// Every failure is a VaultError: the integrity failure, the I/O failure with or without a path, or
// the database failure.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/sqlite/connection.h"
#include "vault/raw_store/raw_index_entry.h"
#include "vault/vault_error.h"

namespace quillon::vault::raw_store {

// Stores the answer and answers its row. An answer stored before (same endpoint, parameter text
// and body) gives its existing row, whatever version, seller and content type are given: its
// `fetched_at` and other fields stay those of the first put, its blob is written again when it has
// gone missing, and `stored_again_at` = now tells the clean-up by age that it was fetched again. A
// new answer's blob is written first and its row inserted after it with `fetched_at` = now; a
// failed insert leaves the blob for the orphan clean-up. Two writers of one key (another process on
// the vault) end with one row and one file.
std::expected<RawIndexEntry, VaultError> put(sqlite::Connection& connection, const std::filesystem::path& root,
                                             std::string_view endpoint, std::optional<std::string_view> api_version,
                                             std::string_view params_json, std::int64_t seller_id,
                                             std::string_view body, std::optional<std::string_view> content_type);

}  // namespace quillon::vault::raw_store

namespace quillon::vault {

// Deletes the row, then the blob file. A key without row or file succeeds; a file that cannot be
// removed is the I/O failure at its path and stays, without its row.
std::expected<void, VaultError> delete_raw_entry(sqlite::Connection& connection, const std::filesystem::path& root,
                                                 std::string_view key);

// Removes the key's blob file when there is one (the second half of a deletion).
std::expected<void, VaultError> remove_raw_blob(const std::filesystem::path& root, std::string_view key);

}  // namespace quillon::vault

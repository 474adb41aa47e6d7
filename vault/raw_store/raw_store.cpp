/*
 * Stores, deduplicates and deletes raw answers, each as a blob file plus an index row. `put`
 * derives key and path, looks the key up, and then either refreshes the row it found or writes a
 * new blob and inserts a row for it. File and row share no transaction, so the order of steps
 * matters: storing writes the file before the row, deleting removes the row before the file. A
 * step that fails in between leaves a file without a row, not a row pointing at nothing.
 */
#include "vault/raw_store/raw_store.h"

#include <string>

#include "core/time/clock.h"
#include "vault/file_access.h"
#include "vault/raw_store/raw_blob.h"
#include "vault/raw_store/raw_index.h"
#include "vault/raw_store/raw_key.h"
#include "vault/vault_queries.h"

namespace quillon::vault::raw_store {
namespace {

// The returned entry is the one `put` read before the update, so nothing the statement changes
// shows in it.
std::expected<RawIndexEntry, VaultError> keep_existing(sqlite::Connection& connection, const RawIndexEntry& existing,
                                                       const std::filesystem::path& path, std::string_view body) {
  // A row can outlive its file, and here the body is at hand to put it back. A failed write
  // returns before the row is marked as stored again.
  if (!has_metadata(path)) {
    if (auto written = write_raw_blob(path, body); !written) return std::unexpected(std::move(written.error()));
  }
  const std::string now = raw_fetched_at_text(time::active_clock().now().utc);
  if (auto noted = execute_statement(connection, queries::raw_entry_stored_again, {now, existing.sha256}); !noted) {
    return std::unexpected(std::move(noted.error()));
  }
  return existing;
}

std::expected<RawIndexEntry, VaultError> insert_new(sqlite::Connection& connection, const std::string& key,
                                                    const std::filesystem::path& path, std::string_view endpoint,
                                                    std::optional<std::string_view> api_version,
                                                    std::string_view params_json, std::int64_t seller_id,
                                                    std::string_view body,
                                                    std::optional<std::string_view> content_type) {
  if (auto written = write_raw_blob(path, body); !written) return std::unexpected(std::move(written.error()));
  const std::string fetched_at = raw_fetched_at_text(time::active_clock().now().utc);
  std::error_code unsized;
  // The size is read back from the written file, so the row records what is on disk; `body.size()`
  // in the insert is the size before compression.
  const std::uintmax_t compressed_bytes = std::filesystem::file_size(path, unsized);
  if (unsized) return std::unexpected(io_error_at(path, unsized));
  auto inserted = execute_statement(connection, queries::raw_entry_insert,
                                    {key, endpoint, api_version, params_json, seller_id, fetched_at,
                                     static_cast<std::int64_t>(body.size()),
                                     static_cast<std::int64_t>(compressed_bytes), content_type});
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  // The row is read back, not assembled from the arguments, so the caller gets what the index
  // holds for the key, whichever writer put it there.
  auto row = get_raw_entry(connection, key);
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) {
    return std::unexpected(VaultError{VaultError::IntegrityCheckFailed{"raw_index lost row " + key + " we just inserted"}});
  }
  // Two layers to unwrap: the outer one is a failed query, the inner one a missing row, and both
  // have been ruled out above.
  return std::move(**row);
}

}  // namespace

std::expected<RawIndexEntry, VaultError> put(sqlite::Connection& connection, const std::filesystem::path& root,
                                             std::string_view endpoint, std::optional<std::string_view> api_version,
                                             std::string_view params_json, std::int64_t seller_id,
                                             std::string_view body, std::optional<std::string_view> content_type) {
  const std::string key = compute_raw_key(endpoint, params_json, body);
  auto path = raw_blob_path(root, key);
  if (!path) return std::unexpected(std::move(path.error()));
  auto existing = get_raw_entry(connection, key);
  if (!existing) return std::unexpected(std::move(existing.error()));
  if (*existing) return keep_existing(connection, **existing, *path, body);
  return insert_new(connection, key, *path, endpoint, api_version, params_json, seller_id, body, content_type);
}

}  // namespace quillon::vault::raw_store

namespace quillon::vault {

std::expected<void, VaultError> remove_raw_blob(const std::filesystem::path& root, std::string_view key) {
  auto path = raw_blob_path(root, key);
  if (!path) return std::unexpected(std::move(path.error()));
  if (!has_metadata(*path)) return {};
  std::error_code removed;
  // This overload reports a file that is already gone as "nothing removed" and sets no error, so a
  // file that vanishes after the check above still counts as success.
  std::filesystem::remove(*path, removed);
  if (removed) return std::unexpected(io_error_at(*path, removed));
  return {};
}

// Only the file's removal depends on the form of the key: a row under a malformed key is deleted
// too, and the integrity failure from `remove_raw_blob` follows.
std::expected<void, VaultError> delete_raw_entry(sqlite::Connection& connection, const std::filesystem::path& root,
                                                 std::string_view key) {
  if (auto deleted = execute_statement(connection, queries::raw_entry_delete, {key}); !deleted) {
    return std::unexpected(std::move(deleted.error()));
  }
  return remove_raw_blob(root, key);
}

}  // namespace quillon::vault

#pragma once
// Emptying and cleaning the raw store. Run on the vault's connection while the caller holds the
// Database lock. Rows always go before their files: a failure leaves files without rows (which
// the orphan clean-up finds), never rows pointing at files deleted on purpose.

#include <cstdint>
#include <expected>
#include <filesystem>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/time/instant.h"
#include "vault/vault_error.h"

namespace quillon::vault {

struct RawClearCounts {
  std::uint64_t index_rows = 0;
  std::uint64_t files = 0;        // entries counted in `raw_cache` before it was removed
  std::uint64_t bytes_freed = 0;  // the index's sum of compressed sizes, not a measure of the folder
};

// Deletes every row, then removes `raw_cache` and creates it again, empty (a missing folder is
// just created). Counted as files: each plain file directly in `raw_cache` and each readable entry
// of each of its sub-folders, whatever it is; links are skipped.
std::expected<RawClearCounts, VaultError> clear_raw_store(sqlite::Connection& connection,
                                                          const std::filesystem::path& root);

struct RawGcResult {
  std::uint64_t deleted = 0;
  std::uint64_t bytes_freed = 0;  // the compressed sizes of the deleted entries

  static const json::RecordTable& json_table();
};

// Deletes every entry of every endpoint and seller last stored before `cutoff` (its first put, or
// the latest put that stored it again), newest fetched first. The first failing deletion is the
// answer; the ones before it stay done.
std::expected<RawGcResult, VaultError> gc_raw_older_than(sqlite::Connection& connection,
                                                         const std::filesystem::path& root, time::UtcInstant cutoff);

// Deletes the blob files of `raw_cache` and its shard folders that no row names: files named by 64
// hex digits of either case and ".json.zst" whose name, as it stands, is no key of the index.
// Temporary files, other names, folders and anything deeper are left alone. Answers the number of
// files deleted; 0 without `raw_cache`.
std::expected<std::uint64_t, VaultError> gc_raw_orphans(sqlite::Connection& connection,
                                                        const std::filesystem::path& root);

}  // namespace quillon::vault

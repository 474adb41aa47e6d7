/*
 * Turns a listed compressed snapshot back into a database file, either to check it or to put it in
 * service. Both operations look the id up in the index and decompress the file under a new stamped
 * name, so the snapshot itself is only read. Verification holds the database-file guard shared
 * throughout, then takes the index mutex briefly to record its result. Restore decompresses first
 * and takes the guard exclusively just for the file moves in swap_in.
 */
#include "vault/snapshots/snapshot_restore.h"

#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "core/time/clock.h"
#include "vault/cut_leftovers.h"
#include "vault/file_access.h"
#include "vault/remove_file_quietly.h"
#include "vault/snapshots/file_stamp.h"
#include "vault/snapshots/remove_if_present.h"
#include "vault/snapshots/rename_no_replace.h"
#include "vault/snapshots/snapshot_index.h"
#include "vault/snapshots/snapshot_locks.h"
#include "vault/snapshots/zstd_stream.h"
#include "vault/vault_connection.h"
#include "vault/vault_layout.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

// The start both operations share: the id is listed and its compressed file is there.
std::expected<fs::path, VaultError> listed_snapshot_file(const fs::path& root, std::string_view id) {
  auto index = load_snapshot_index(root);
  if (!index) return std::unexpected(std::move(index.error()));
  const SnapshotEntry* entry = find_snapshot(*index, id);
  if (entry == nullptr) return std::unexpected(VaultError{VaultError::SnapshotNotFound{std::string(id)}});
  auto listed = listed_file_path(root, *entry);
  if (!listed) return listed;
  fs::path file = std::move(*listed);
  // An entry can outlive its file, so the file is looked for here, before a caller starts to
  // decompress; the message tells this case from an id that is not listed.
  if (!has_metadata(file)) {
    return std::unexpected(
        VaultError{VaultError::SnapshotNotFound{"index entry present but file missing: " + file.native()}});
  }
  return file;
}

// Decompresses `file` into `target`, which stays as far as it was written when this fails; a
// failure is the snapshot's corruption.
std::expected<void, VaultError> decompress_listed(const fs::path& file, const fs::path& target) {
  if (auto decoded = decompress_file(file, target); !decoded) {
    return std::unexpected(
        VaultError{VaultError::SnapshotCorrupt{file.filename().native() + ": " + decoded.error().message()}});
  }
  return {};
}

// The connection is local, so it is gone before the caller deletes the file it was opened on.
std::expected<IntegrityReport, VaultError> check_file(const fs::path& path) {
  auto connection = open_vault_connection(path);
  if (!connection) return std::unexpected(std::move(connection.error()));
  return run_integrity_check(*connection);
}

// Records the outcome on the entry, when it is still listed; the index is saved either way.
std::expected<void, VaultError> record_verification(const fs::path& root, std::string_view id, bool ok) {
  // The index is loaded afresh under the mutex, because decompression and the check ran without it
  // and other entries may have been added or removed meanwhile.
  std::lock_guard lock(snapshot_index_mutex());
  auto index = load_snapshot_index(root);
  if (!index) return std::unexpected(std::move(index.error()));
  if (SnapshotEntry* entry = find_snapshot(*index, id)) {
    entry->integrity_verified_at = time::active_clock().now().utc;
    entry->integrity_ok = ok;
  }
  return save_snapshot_index(root, *index);
}

// Moves the live file aside (when there is one), clears its side files and moves `restored` into
// its place; a failed final move puts the live file back.
std::expected<void, VaultError> swap_in(const fs::path& root, const fs::path& restored,
                                        const FinalRename& final_rename) {
  const fs::path live = vault_db_path(root);
  std::optional<fs::path> backup;
  if (has_metadata(live)) {
    // The live file is moved, not copied, so from here until the final rename there is no
    // primary.db.
    MovedAside moved = move_aside(live, vault_data_dir(root), "primary_pre_restore_" + file_stamp_now(), ".db");
    if (moved.error) return std::unexpected(io_error_at(live, moved.error));
    backup = moved.path;
  }
  // SQLite finds a write-ahead log by its name beside the database, so one left from the old file
  // could be applied to the restored one. Both side files must go before the new file takes the
  // name.
  for (const fs::path& side : {vault_db_wal_path(root), vault_db_shm_path(root)}) {
    if (auto removed = remove_if_present(side); !removed) return removed;
  }
  if (const std::error_code failed = final_rename(restored, live)) {
    // Without a backup there was no live file and nothing to put back. The result of moving back
    // is dropped, so the caller sees the error of the rename that failed first.
    if (backup) (void)rename_no_replace(*backup, live);
    return std::unexpected(io_error_at(live, failed));
  }
  return {};
}

}  // namespace

std::expected<IntegrityReport, VaultError> verify_snapshot(const fs::path& root, std::string_view id) {
  std::shared_lock file_guard(database_file_guard());
  const FilesInProgress in_progress = hold_files_in_progress();  // the temporary copy is no leftover
  auto file = listed_snapshot_file(root, id);
  if (!file) return std::unexpected(std::move(file.error()));
  const fs::path temporary = vault_snapshots_dir(root) / (std::string(id) + ".verify_" + file_stamp_now() + ".db");
  if (auto decoded = decompress_listed(*file, temporary); !decoded) return std::unexpected(decoded.error());
  auto report = check_file(temporary);
  // Removal comes before the report is looked at, so the temporary copy goes whether the check ran
  // or failed. A check that could not run records nothing in the index.
  remove_file_quietly(temporary);
  if (!report) return report;
  if (auto recorded = record_verification(root, id, report->ok); !recorded) return std::unexpected(recorded.error());
  return report;
}

std::error_code rename_into_place(const fs::path& from, const fs::path& to) {
  std::error_code cause;
  fs::rename(from, to, cause);
  return cause;
}

std::expected<void, VaultError> restore_snapshot(const fs::path& root, std::string_view id,
                                                 const FinalRename& final_rename) {
  auto file = listed_snapshot_file(root, id);
  if (!file) return std::unexpected(std::move(file.error()));
  if (auto created = create_folders(vault_data_dir(root)); !created) return created;
  // The copy is written beside primary.db, in the same folder, so the last step can be a plain
  // rename within one file system.
  const fs::path restored = vault_db_path(root).native() + ".restore_" + file_stamp_now();
  if (auto decoded = decompress_listed(*file, restored); !decoded) return decoded;
  // The slow decompression is over by now, so status and verification are shut out only while
  // files are moved.
  std::unique_lock file_guard(database_file_guard());
  return swap_in(root, restored, final_rename);
}

}  // namespace quillon::vault

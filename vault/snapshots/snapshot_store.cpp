/*
 * Creates snapshots in two halves and removes them again. In the first, copy_for_snapshot uses the
 * live connection to write an uncompressed copy under a free id and fills most of its entry. In
 * the second, complete_snapshot needs no connection: it compresses the copy, renames the result
 * into place, deletes the copy and appends the entry to the index. The SnapshotCopy handed between
 * them also carries the hold on files in progress. Index changes load and save under one holding
 * of the index mutex, which is why retention deletes through delete_snapshot_locked.
 */
#include "vault/snapshots/snapshot_store.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <system_error>

#include "core/console.h"
#include "core/json/record.h"
#include "core/time/clock.h"
#include "vault/file_access.h"
#include "vault/meta.h"
#include "vault/migrations/schema_version.h"
#include "vault/remove_file_quietly.h"
#include "vault/snapshots/file_stamp.h"
#include "vault/snapshots/remove_if_present.h"
#include "vault/snapshots/snapshot_index.h"
#include "vault/snapshots/snapshot_locks.h"
#include "vault/snapshots/zstd_stream.h"
#include "vault/vacuum.h"
#include "vault/vault_layout.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

// Joins without checking the name, so it is for names built here; the file of an entry read from
// the index goes through listed_file_path instead.
fs::path snapshot_file(const fs::path& root, std::string_view file) { return vault_snapshots_dir(root) / file; }

std::string compressed_name(std::string_view id) { return std::string(id) + ".db.zst"; }

// The link itself is examined, not its target, so a dangling symbolic link still counts as a taken
// name.
bool anything_at(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

// `id`, or the first of `id`_2, `id`_3, … that is neither listed nor on disk, as a snapshot or as
// the copy of one still being compressed.
std::expected<std::string, VaultError> unused_id(const fs::path& root, std::string_view id) {
  std::lock_guard lock(snapshot_index_mutex());
  auto index = load_snapshot_index(root);
  if (!index) return std::unexpected(std::move(index.error()));
  std::string candidate(id);
  // The suffix is added to the original id, not to the last candidate. With "manual_x" listed and
  // "manual_x_2.db" on disk, the loop tries "manual_x", then "manual_x_2", and settles on
  // "manual_x_3".
  for (int suffix = 2; find_snapshot(*index, candidate) != nullptr ||
                       anything_at(snapshot_file(root, compressed_name(candidate))) ||
                       anything_at(snapshot_file(root, candidate + ".db"));
       ++suffix) {
    candidate = std::string(id) + "_" + std::to_string(suffix);
  }
  return candidate;
}

std::expected<std::uint64_t, VaultError> size_of(const fs::path& path) {
  std::error_code cause;
  const auto size = fs::file_size(path, cause);
  if (cause) return std::unexpected(io_error_at(path, cause));
  return size;
}

std::expected<void, VaultError> append_entry(const fs::path& root, SnapshotEntry entry) {
  // Load and save share one holding of the mutex; if it were released between them, an entry
  // appended by another thread could be overwritten.
  std::lock_guard lock(snapshot_index_mutex());
  auto index = load_snapshot_index(root);
  if (!index) return std::unexpected(std::move(index.error()));
  index->snapshots.push_back(std::move(entry));
  return save_snapshot_index(root, *index);
}

// delete_snapshot for a caller that holds the index mutex already.
std::expected<void, VaultError> delete_snapshot_locked(const fs::path& root, std::string_view id) {
  auto index = load_snapshot_index(root);
  if (!index) return std::unexpected(std::move(index.error()));
  auto& entries = index->snapshots;
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const SnapshotEntry& e) { return e.id == id; });
  if (found == entries.end()) return std::unexpected(VaultError{VaultError::SnapshotNotFound{std::string(id)}});
  // The path is worked out before the erase, which invalidates the iterator. An entry whose name
  // is refused stops here, with neither file nor index changed.
  const auto file = listed_file_path(root, *found);
  if (!file) return std::unexpected(file.error());
  entries.erase(found);
  // The erase so far is in memory only, so when the file cannot be removed the saved index still
  // lists it. If instead the save fails after the removal, the entry stays listed without a file,
  // and deleting it again works because a missing file is no error.
  if (auto removed = remove_if_present(*file); !removed) return removed;
  return save_snapshot_index(root, *index);
}

// Stops at the largest value instead of wrapping: with a five below the maximum and b = 10, the
// room left is 5, so the maximum is answered. A wrapped sum would look small and pass the size
// limit.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Adds the sizes recorded in the index, without looking at the files; an empty list gives 0.
std::uint64_t compressed_total(const std::vector<SnapshotEntry>& entries) {
  std::uint64_t total = 0;
  for (const SnapshotEntry& entry : entries) total = saturating_add(total, entry.compressed_bytes);
  return total;
}

// Each automatic snapshot ends up either in the deletions or in the kept count.
struct RetentionChoice {
  std::vector<std::string> deletions;  // newest excess snapshot first, then the oldest kept ones
  std::uint64_t kept = 0;
};

// Keeps the newest automatic snapshots up to the count, then gives up the oldest kept ones while
// everything together breaks the size limit.
RetentionChoice choose_deletions(std::vector<SnapshotEntry> automatic, std::uint64_t manual_total,
                                 std::uint64_t max_auto_snapshots, std::uint64_t max_total_size_bytes) {
  // Sorting first makes the position a rank by age, and leaves the oldest kept entry at the back
  // for the size loop. Example: at most 2 snapshots, a limit of 100, manual total 50 and automatic
  // sizes 40, 30, 20 from newest to oldest. The 20 is over the count; 50 + 70 = 120 breaks the
  // limit, so the 30 goes too; 50 + 40 = 90 fits, and one is kept.
  sort_newest_first(automatic);
  RetentionChoice choice;
  std::vector<SnapshotEntry> kept;
  for (std::uint64_t position = 0; position < automatic.size(); ++position) {
    if (position < max_auto_snapshots) {
      kept.push_back(std::move(automatic[position]));
    } else {
      choice.deletions.push_back(automatic[position].id);
    }
  }
  // A total equal to the limit is accepted. When the manual snapshots alone exceed it, the loop
  // gives up even the newest automatic one and ends on the empty list.
  while (!kept.empty() && saturating_add(manual_total, compressed_total(kept)) > max_total_size_bytes) {
    choice.deletions.push_back(kept.back().id);
    kept.pop_back();
  }
  choice.kept = kept.size();
  return choice;
}

}  // namespace

const json::RecordTable& GcReport::json_table() {
  using namespace json::fields;
  // Built on the first call and shared afterwards. The strings are the JSON keys, so renaming one
  // changes what readers of the report receive.
  static const json::RecordTable table{"GcReport", {
      field<&GcReport::deleted>("deleted"),
      field<&GcReport::kept_auto>("kept_auto"),
      field<&GcReport::kept_manual>("kept_manual"),
      field<&GcReport::total_size_bytes_after>("total_size_bytes_after"),
  }};
  return table;
}

namespace {

// VACUUM INTO the copy's file, and what the entry says of it: its size and schema version.
std::expected<void, VaultError> take_copy(sqlite::Connection& connection, SnapshotCopy& copy) {
  if (auto copied = vacuum_into(connection, copy.copy); !copied) return std::unexpected(sqlite_error(copied.error()));
  // This is the uncompressed size, and it has to be read now because complete_snapshot deletes the
  // copy.
  auto size = size_of(copy.copy);
  if (!size) return std::unexpected(std::move(size.error()));
  copy.entry.size_bytes = *size;
  // The version is read from the live connection rather than from the copy, so the caller must
  // keep other writers off the connection until this returns.
  auto schema_version = read_user_version(connection);
  if (!schema_version) return std::unexpected(std::move(schema_version.error()));
  copy.entry.schema_version = *schema_version;
  return {};
}

// The copy of a snapshot under `id` or the id unused_id gives for it; a failure removes the copy.
std::expected<SnapshotCopy, VaultError> copy_for_snapshot(sqlite::Connection& connection, const fs::path& root,
                                                        std::string_view id, std::string_view reason,
                                                        std::optional<std::string> note,
                                                        std::string_view app_version) {
  // The hold is taken before the copy exists and later moves into the SnapshotCopy, so a clean-up
  // started meanwhile does not take these files for leftovers.
  FilesInProgress in_progress = remove_leftovers_and_hold(root);
  if (auto created = create_folders(vault_snapshots_dir(root)); !created) return std::unexpected(created.error());
  auto chosen = unused_id(root, id);
  if (!chosen) return std::unexpected(std::move(chosen.error()));
  SnapshotCopy copy{.copy = snapshot_file(root, *chosen + ".db"),
                    .entry = {.id = *chosen,
                              .file = compressed_name(*chosen),
                              .reason = std::string(reason),
                              .app_version = std::string(app_version),
                              .note = std::move(note)},
                    .in_progress = std::move(in_progress)};
  // VACUUM INTO refuses a target file that already has content, so the name is cleared just before
  // it runs.
  if (auto removed = remove_if_present(copy.copy); !removed) return std::unexpected(removed.error());
  if (auto removed = remove_if_present(snapshot_file(root, copy.entry.file)); !removed) {
    return std::unexpected(removed.error());
  }
  if (auto taken = take_copy(connection, copy); !taken) {
    remove_file_quietly(copy.copy);
    return std::unexpected(std::move(taken.error()));
  }
  return copy;
}

// The stream goes to a ".tmp" sibling of `target` and takes the snapshot's name only once it is
// whole, so that a cut compression never leaves a file that passes for a snapshot. Answers the
// compressed size; a failure removes the partial stream and names the snapshot's file.
std::expected<std::uint64_t, VaultError> compress_into_place(const fs::path& copy, const fs::path& target,
                                                            const SnapshotHooks& hooks) {
  // The suffix is appended to the file name itself, giving "<id>.db.zst.tmp"; the / operator would
  // have made it a path below the target.
  fs::path partial = target;
  partial += ".tmp";
  // The steps run in a lambda called at once, so that each early return reaches the one clean-up
  // after it.
  auto placed = [&]() -> std::expected<std::uint64_t, VaultError> {
    if (auto compressed = compress_file(copy, partial, snapshot_compression_level); !compressed) {
      VaultError failure = std::move(compressed.error());
      // Only an error about the partial file is renamed to the target; one about another path,
      // such as the copy, keeps its own.
      if (auto* at = std::get_if<VaultError::IoAt>(&failure.kind); at && at->path == partial) at->path = target;
      return std::unexpected(std::move(failure));
    }
    hooks.reached(SnapshotStep::compressed);
    std::error_code cause;
    fs::rename(partial, target, cause);
    if (cause) return std::unexpected(io_error_at(target, cause));
    return size_of(target);
  }();
  if (!placed) remove_file_quietly(partial);
  return placed;
}

}  // namespace

// The copy is taken by value, so its hold on files in progress lasts until this returns, after the
// entry is listed. Listing comes last: an index entry therefore appears only once its compressed
// file is in place.
std::expected<std::string, VaultError> complete_snapshot(const fs::path& root, SnapshotCopy copy,
                                                         const SnapshotHooks& hooks) {
  auto compressed_size = compress_into_place(copy.copy, snapshot_file(root, copy.entry.file), hooks);
  if (!compressed_size) {
    remove_file_quietly(copy.copy);
    return std::unexpected(std::move(compressed_size.error()));
  }
  hooks.reached(SnapshotStep::in_place);
  copy.entry.compressed_bytes = *compressed_size;
  if (auto removed = remove_if_present(copy.copy); !removed) return std::unexpected(removed.error());
  // The time is that of listing, after compression, not the moment the copy was taken; sorting and
  // retention go by it.
  copy.entry.created_at = time::active_clock().now().utc;
  // Copied out first, because the entry is moved into the index on the next line.
  std::string id = copy.entry.id;
  if (auto appended = append_entry(root, std::move(copy.entry)); !appended) return std::unexpected(appended.error());
  return id;
}

// Writes through the live connection, so a caller that let go of it during compression must hold
// it again here.
void note_snapshot_taken(sqlite::Connection& connection, std::string_view id) {
  // The snapshot counts as taken even when these bookkeeping writes fail.
  (void)meta_set(connection, "last_snapshot_at", meta_time_now());
  (void)meta_set(connection, "last_snapshot_id", std::string(id));
}

// Runs both halves in one call, so the caller's connection stays in use during the compression
// too. The bookkeeping uses the id actually chosen, which may carry a suffix.
std::expected<std::string, VaultError> create_snapshot(sqlite::Connection& connection, const fs::path& root,
                                                       std::string_view id, std::string_view reason,
                                                       std::optional<std::string> note, std::string_view app_version) {
  auto copy = copy_for_snapshot(connection, root, id, reason, std::move(note), app_version);
  if (!copy) return std::unexpected(std::move(copy.error()));
  auto completed = complete_snapshot(root, std::move(*copy));
  if (completed) note_snapshot_taken(connection, *completed);
  return completed;
}

// A reason of "import" gives an id starting "auto_import_" and the recorded reason "auto:import".
// The "auto_" prefix must stay, since is_automatic goes by it and retention would otherwise count
// the snapshot as manual.
std::expected<SnapshotCopy, VaultError> copy_for_auto_snapshot(sqlite::Connection& connection, const fs::path& root,
                                                             std::string_view reason, std::string_view app_version) {
  return copy_for_snapshot(connection, root, "auto_" + std::string(reason) + "_" + file_stamp_now(),
                           "auto:" + std::string(reason), std::nullopt, app_version);
}

// The snapshot is already listed by now, so a failed retention run is reported and not returned;
// the id serves only the message.
void retain_after_auto_snapshot(const fs::path& root, std::string_view id) {
  if (auto collected = gc_snapshots(root, default_max_auto_snapshots, default_max_total_size_bytes); !collected) {
    console::err_line("snapshot::create_auto: gc failed after creating " + std::string(id) + ": " +
                      collected.error().message());
  }
}

std::expected<std::string, VaultError> create_auto(sqlite::Connection& connection, const fs::path& root,
                                                   std::string_view reason, std::string_view app_version) {
  auto copy = copy_for_auto_snapshot(connection, root, reason, app_version);
  if (!copy) return std::unexpected(std::move(copy.error()));
  auto created = complete_snapshot(root, std::move(*copy));
  if (!created) return created;
  // Retention follows once complete_snapshot has released the index mutex, which gc_snapshots
  // takes for itself.
  note_snapshot_taken(connection, *created);
  retain_after_auto_snapshot(root, *created);
  return created;
}

// Without the "auto_" prefix the snapshot is counted as manual, so retention adds its size to the
// total but does not choose it for deletion.
std::expected<std::string, VaultError> create_manual_snapshot(sqlite::Connection& connection, const fs::path& root,
                                                              std::optional<std::string> note,
                                                              std::string_view app_version) {
  return create_snapshot(connection, root, "manual_" + file_stamp_now(), "manual", std::move(note), app_version);
}

std::expected<GcReport, VaultError> gc_snapshots(const fs::path& root, std::uint64_t max_auto_snapshots,
                                                 std::uint64_t max_total_size_bytes) {
  // Held from the first load to the last, so the choice, the deletions and the final total concern
  // the same set of entries.
  std::lock_guard lock(snapshot_index_mutex());
  auto index = load_snapshot_index(root);
  if (!index) return std::unexpected(std::move(index.error()));
  SnapshotPartition partition = partition_snapshots(index->snapshots);
  GcReport report;
  report.kept_manual = partition.manual.size();
  RetentionChoice choice = choose_deletions(std::move(partition.automatic), compressed_total(partition.manual),
                                            max_auto_snapshots, max_total_size_bytes);
  report.deleted = std::move(choice.deletions);
  report.kept_auto = choice.kept;
  // Calling delete_snapshot here would lock the mutex a second time. Each deletion loads and saves
  // the index itself, so when one fails those before it are already final on disk, and the caller
  // gets the error without a report.
  for (const std::string& id : report.deleted) {
    if (auto deleted = delete_snapshot_locked(root, id); !deleted) return std::unexpected(deleted.error());
  }
  // The index value loaded at the start still holds the deleted entries, so the total is taken
  // from a new load.
  auto after = load_snapshot_index(root);
  if (!after) return std::unexpected(std::move(after.error()));
  report.total_size_bytes_after = compressed_total(after->snapshots);
  return report;
}

// Takes the mutex for a single deletion; code that already holds it must call
// delete_snapshot_locked.
std::expected<void, VaultError> delete_snapshot(const fs::path& root, std::string_view id) {
  std::lock_guard lock(snapshot_index_mutex());
  return delete_snapshot_locked(root, id);
}

}  // namespace quillon::vault

#pragma once
// The catalogue of a vault's snapshots, `snapshots/index.json`. It has no life in memory between
// operations: each one loads the whole file, changes that value and saves it back whole (under
// snapshot_index_mutex() when it changes it). A damaged file is never repaired or replaced: every
// operation that needs it fails with its JSON error until it is mended or removed.

#include <expected>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "vault/records/snapshot_entry.h"
#include "vault/vault_error.h"

namespace quillon::vault {

struct SnapshotIndex {
  std::vector<SnapshotEntry> snapshots;  // in the order added

  static const json::RecordTable& json_table();
};

std::filesystem::path snapshot_index_path(const std::filesystem::path& root);

// A missing file is an empty index; nothing is written.
std::expected<SnapshotIndex, VaultError> load_snapshot_index(const std::filesystem::path& root);

// Creates the snapshots folder when needed and writes the index pretty-printed through a ".tmp"
// sibling; a failed save leaves the previous file as it was.
std::expected<void, VaultError> save_snapshot_index(const std::filesystem::path& root, const SnapshotIndex& index);

// Newest first by `created_at` (the instant, not the text); equal instants keep file order.
void sort_newest_first(std::vector<SnapshotEntry>& entries);

std::expected<std::vector<SnapshotEntry>, VaultError> list_snapshots(const std::filesystem::path& root);

// An entry is automatic when its id begins with "auto_" (byte for byte); its reason plays no part.
bool is_automatic(const SnapshotEntry& entry);

struct SnapshotPartition {
  std::vector<SnapshotEntry> automatic;
  std::vector<SnapshotEntry> manual;
};

// Copies of the entries, each list in input order.
SnapshotPartition partition_snapshots(const std::vector<SnapshotEntry>& entries);

// The file of an entry inside the snapshots folder. The index is only a file on disk (and may come
// from elsewhere), so an id or file name that is not a plain name, one that could reach outside
// the folder, is refused as a corrupt entry rather than followed.
std::expected<std::filesystem::path, VaultError> listed_file_path(const std::filesystem::path& root,
                                                                  const SnapshotEntry& entry);

// The first entry whose id equals `id` exactly; null when none does.
SnapshotEntry* find_snapshot(SnapshotIndex& index, std::string_view id);
const SnapshotEntry* find_snapshot(const SnapshotIndex& index, std::string_view id);

}  // namespace quillon::vault

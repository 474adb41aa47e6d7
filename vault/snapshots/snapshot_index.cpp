/*
 * Reads, writes and queries the JSON index that lists the vault's snapshots. The index is handled
 * as a whole: a change means loading it, editing the entries in memory, for instance through
 * `find_snapshot`, and saving it all again. Nothing here holds a lock from load to save, so
 * callers must keep such changes from overlapping, or the last save wins. File names in the index
 * are checked by `listed_file_path` before they become a path.
 */
#include "vault/snapshots/snapshot_index.h"

#include <algorithm>
#include <system_error>

#include "core/files/atomic_write.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/text/utf8.h"
#include "vault/file_access.h"
#include "vault/vault_layout.h"

namespace quillon::vault {

const json::RecordTable& SnapshotIndex::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SnapshotIndex", {
      field<&SnapshotIndex::snapshots>("snapshots", defaulted),
  }};
  return table;
}

std::filesystem::path snapshot_index_path(const std::filesystem::path& root) {
  return vault_snapshots_dir(root) / "index.json";
}

std::expected<SnapshotIndex, VaultError> load_snapshot_index(const std::filesystem::path& root) {
  const auto path = snapshot_index_path(root);
  auto bytes = read_file_if_present(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // Only a missing file means an empty index; a file that is there but cannot be read has already
  // returned its error.
  if (!*bytes) return SnapshotIndex{};
  // Checked before parsing, so bytes that are not text are reported with the index's path, while
  // the Json failure below carries the parser's message.
  if (!text::is_valid_utf8(**bytes)) {
    return std::unexpected(io_error_at(path, std::make_error_code(std::errc::illegal_byte_sequence)));
  }
  auto index = json::read<SnapshotIndex>(**bytes, json::Use::stored_data);
  if (!index) return std::unexpected(VaultError{VaultError::Json{index.error().text()}});
  return std::move(*index);
}

std::expected<void, VaultError> save_snapshot_index(const std::filesystem::path& root, const SnapshotIndex& index) {
  // The first save may come before the snapshots folder exists.
  if (auto created = create_folders(vault_snapshots_dir(root)); !created) return created;
  auto text = json::write(index, json::Layout::pretty);
  if (!text) return std::unexpected(VaultError{VaultError::Json{text.error().message}});
  if (auto written = files::write_file_atomically(snapshot_index_path(root), *text); !written) {
    return std::unexpected(io_error_at(written.error()));
  }
  return {};
}

void sort_newest_first(std::vector<SnapshotEntry>& entries) {
  // Stable, so entries with the same `created_at` keep their order from the index and listings do
  // not vary between calls.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SnapshotEntry& a, const SnapshotEntry& b) { return a.created_at > b.created_at; });
}

std::expected<std::vector<SnapshotEntry>, VaultError> list_snapshots(const std::filesystem::path& root) {
  auto index = load_snapshot_index(root);
  if (!index) return std::unexpected(std::move(index.error()));
  // Sorts the loaded copy only; the order in the file stays as it was.
  sort_newest_first(index->snapshots);
  return std::move(index->snapshots);
}

namespace {

// Accepts exactly one path component: "a.db.zst" passes, while "..", "x/y" and an empty name do
// not. A NUL is refused because C file calls would cut the name off there.
bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::expected<std::filesystem::path, VaultError> listed_file_path(const std::filesystem::path& root,
                                                                  const SnapshotEntry& entry) {
  // Without this check "../x" would lead out of the folder, and an absolute name would replace the
  // folder entirely when joined with `/`. The id must pass too, although only `file` forms the
  // path here.
  if (!is_plain_name(entry.id) || !is_plain_name(entry.file)) {
    return std::unexpected(VaultError{VaultError::SnapshotCorrupt{"index entry names a path outside snapshots: " +
                                                                  entry.file}});
  }
  return vault_snapshots_dir(root) / entry.file;
}

// The id's prefix decides, not `reason`; an id of any other form counts as manual.
bool is_automatic(const SnapshotEntry& entry) { return entry.id.starts_with("auto_"); }

// Each half keeps the order of the input, so a list sorted newest first gives two lists sorted the
// same way.
SnapshotPartition partition_snapshots(const std::vector<SnapshotEntry>& entries) {
  SnapshotPartition partition;
  for (const SnapshotEntry& entry : entries) {
    (is_automatic(entry) ? partition.automatic : partition.manual).push_back(entry);
  }
  return partition;
}

// The pointer leads into `index.snapshots`: it must not be used after entries are added, removed
// or reordered. With duplicate ids the first one is found, and an unknown id gives null.
SnapshotEntry* find_snapshot(SnapshotIndex& index, std::string_view id) {
  const auto found = std::find_if(index.snapshots.begin(), index.snapshots.end(),
                                  [&](const SnapshotEntry& entry) { return entry.id == id; });
  return found == index.snapshots.end() ? nullptr : &*found;
}

const SnapshotEntry* find_snapshot(const SnapshotIndex& index, std::string_view id) {
  // The cast lets both overloads share one search; the other overload changes nothing in the
  // index, and the result is const again on return.
  return find_snapshot(const_cast<SnapshotIndex&>(index), id);
}

}  // namespace quillon::vault

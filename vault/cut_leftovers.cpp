#include "vault/cut_leftovers.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "core/text/decimal_text.h"
#include "vault/export/export_vault.h"
#include "vault/file_access.h"
#include "vault/snapshots/snapshot_index.h"
#include "vault/snapshots/snapshot_locks.h"
#include "vault/snapshots/zstd_stream.h"
#include "vault/vault_layout.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

std::mutex& progress_mutex() {
  static std::mutex mutex;
  return mutex;
}

// The creations under way in this process; guarded by progress_mutex().
int creations_under_way = 0;

constexpr std::array<std::string_view, 4> database_endings = {".db", ".db-journal", ".db-wal", ".db-shm"};
constexpr std::string_view temporary_ending = ".tmp";
constexpr std::string_view export_copy_prefix = "export_temp_";
constexpr std::string_view import_copy_prefix = "imported_";
constexpr std::string_view archive_ending = ".zip";
constexpr std::string_view snapshot_ending = ".db.zst";

bool is_database_file(std::string_view name) {
  return std::ranges::any_of(database_endings, [&](std::string_view ending) { return name.ends_with(ending); });
}

bool is_snapshot_leftover(std::string_view name) {
  return is_database_file(name) || name.ends_with(temporary_ending);
}

bool is_letters_and_digits(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// What libzip left of an export of older versions, which wrote the archive through a temporary
// file of its own beside it: "quillon_", the vault id's first 8 characters, "_", the stamp
// "%Y%m%d-%H%M%S", ".zip." and six letters or digits.
bool is_export_zip_temporary(std::string_view name) {
  constexpr std::string_view prefix = export_archive_prefix;
  constexpr std::string_view infix = ".zip.";
  constexpr std::size_t stamp_end = 8 + 1 + 15;
  if (name.size() != prefix.size() + stamp_end + infix.size() + 6 || !name.starts_with(prefix)) return false;
  const std::string_view rest = name.substr(prefix.size());
  const std::string_view stamp = rest.substr(9, 15);
  return rest[8] == '_' && text::digits_at(stamp, 0) == 8 && stamp[8] == '-' && text::digits_at(stamp, 9) == 6 &&
         rest.substr(stamp_end, infix.size()) == infix && is_letters_and_digits(rest.substr(stamp_end + infix.size()));
}

bool is_export_leftover(std::string_view name, LeftoverForms forms) {
  if ((name.starts_with(export_copy_prefix) && is_database_file(name)) || name.ends_with(temporary_ending)) return true;
  return forms == LeftoverForms::at_start &&
         ((name.starts_with(import_copy_prefix) && name.ends_with(archive_ending)) || is_export_zip_temporary(name));
}

bool is_regular_file(const fs::directory_entry& entry) {
  std::error_code ignored;
  return entry.symlink_status(ignored).type() == fs::file_type::regular;
}

// The folder's regular files that `is_leftover` picks by their path, in name order; a missing
// folder has none, and one that cannot be read is reported.
template <class Picks>
std::vector<fs::path> files_in(const fs::path& folder, const Picks& is_leftover, LeftoverRemoval& removal) {
  std::vector<fs::path> found;
  std::error_code cause;
  for (fs::directory_iterator entry(folder, cause); !cause && entry != fs::directory_iterator();
       entry.increment(cause)) {
    if (is_regular_file(*entry) && is_leftover(entry->path())) found.push_back(entry->path());
  }
  if (cause && !is_not_found(cause)) removal.not_removed.push_back({folder, cause});
  std::ranges::sort(found);
  return found;
}

// The file's name, as a view of its path (filename() would make a path that a view outlives).
std::string_view name_of(const fs::path& file) {
  const std::string_view path = file.native();
  return path.substr(path.rfind('/') + 1);
}

void remove_each(const std::vector<fs::path>& files, LeftoverRemoval& removal) {
  for (const fs::path& file : files) {
    std::error_code unmeasured;
    const std::uint64_t size = fs::file_size(file, unmeasured);
    // unlink, not std::filesystem::remove: only a file is meant, never a folder that took its name.
    if (::unlink(file.c_str()) == 0) {
      removal.removed.push_back({file, unmeasured ? 0 : size});
    } else if (const std::error_code cause = last_system_error(); !is_not_found(cause)) {
      removal.not_removed.push_back({file, cause});
    }
  }
}

// The leftovers of the snapshots folder; at start with the snapshots that the index does not list
// and that are no whole zstd stream: what earlier versions, which compressed straight into the final
// name, left of a cut creation. When the index cannot be read no snapshot is known to be unlisted.
// For a caller that holds the index mutex.
std::vector<fs::path> snapshot_leftovers(const fs::path& root, LeftoverForms forms, LeftoverRemoval& removal) {
  bool index_read = false;
  std::set<std::string, std::less<>> listed;
  if (forms == LeftoverForms::at_start) {
    if (const auto index = load_snapshot_index(root)) {
      index_read = true;
      for (const SnapshotEntry& entry : index->snapshots) listed.insert(entry.file);
    }
  }
  const auto is_cut_and_unlisted = [&](const fs::path& file) {
    return index_read && name_of(file).ends_with(snapshot_ending) && !listed.contains(name_of(file)) &&
           !holds_whole_zstd_frames(file);
  };
  return files_in(
      vault_snapshots_dir(root),
      [&](const fs::path& file) { return is_snapshot_leftover(name_of(file)) || is_cut_and_unlisted(file); }, removal);
}

// For a caller that holds progress_mutex() and has found no creation under way.
LeftoverRemoval remove_now(const fs::path& root, LeftoverForms forms) {
  LeftoverRemoval removal;
  {
    std::lock_guard index_lock(snapshot_index_mutex());
    remove_each(snapshot_leftovers(root, forms, removal), removal);
  }
  const auto export_leftover = [&](const fs::path& file) { return is_export_leftover(name_of(file), forms); };
  remove_each(files_in(vault_exports_dir(root), export_leftover, removal), removal);
  return removal;
}

}  // namespace

std::uint64_t LeftoverRemoval::removed_bytes() const {
  std::uint64_t total = 0;
  for (const RemovedLeftover& file : removed) total += file.size_bytes;
  return total;
}

LeftoverRemoval remove_cut_leftovers(const fs::path& root, LeftoverForms forms) {
  std::lock_guard lock(progress_mutex());
  if (creations_under_way > 0) return {};
  return remove_now(root, forms);
}

FilesInProgress::FilesInProgress(FilesInProgress&& other) noexcept : held_(std::exchange(other.held_, false)) {}

FilesInProgress& FilesInProgress::operator=(FilesInProgress&& other) noexcept {
  if (this != &other) {
    release();
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

FilesInProgress::~FilesInProgress() { release(); }

void FilesInProgress::release() {
  if (!held_) return;
  std::lock_guard lock(progress_mutex());
  --creations_under_way;
  held_ = false;
}

FilesInProgress FilesInProgress::count_locked() {
  ++creations_under_way;
  FilesInProgress hold;
  hold.held_ = true;
  return hold;
}

FilesInProgress hold_files_in_progress() {
  std::lock_guard lock(progress_mutex());
  return FilesInProgress::count_locked();
}

FilesInProgress remove_leftovers_and_hold(const fs::path& root) {
  std::lock_guard lock(progress_mutex());
  if (creations_under_way == 0) (void)remove_now(root, LeftoverForms::of_creations);
  return FilesInProgress::count_locked();
}

}  // namespace quillon::vault

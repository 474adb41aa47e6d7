#include "vault/cut_leftovers.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "vault/file_access.h"
#include "vault/snapshots/snapshot_locks.h"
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

bool is_database_file(std::string_view name) {
  return std::ranges::any_of(database_endings, [&](std::string_view ending) { return name.ends_with(ending); });
}

bool is_snapshot_leftover(std::string_view name) {
  return is_database_file(name) || name.ends_with(temporary_ending);
}

bool is_export_leftover(std::string_view name) {
  return (name.starts_with(export_copy_prefix) && is_database_file(name)) || name.ends_with(temporary_ending);
}

bool is_regular_file(const fs::directory_entry& entry) {
  std::error_code ignored;
  return entry.symlink_status(ignored).type() == fs::file_type::regular;
}

// The leftovers among the folder's regular files, in name order; a missing folder has none.
std::vector<fs::path> leftovers_in(const fs::path& folder, bool (*is_leftover)(std::string_view),
                                   LeftoverRemoval& removal) {
  std::vector<fs::path> found;
  std::error_code cause;
  for (fs::directory_iterator entry(folder, cause); !cause && entry != fs::directory_iterator();
       entry.increment(cause)) {
    if (is_leftover(entry->path().filename().native()) && is_regular_file(*entry)) found.push_back(entry->path());
  }
  if (cause && !is_not_found(cause)) removal.not_removed.push_back({folder, cause});
  std::ranges::sort(found);
  return found;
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

// For a caller that holds progress_mutex() and has found no creation under way.
LeftoverRemoval remove_now(const fs::path& root) {
  LeftoverRemoval removal;
  {
    std::lock_guard index_lock(snapshot_index_mutex());
    remove_each(leftovers_in(vault_snapshots_dir(root), is_snapshot_leftover, removal), removal);
  }
  remove_each(leftovers_in(vault_exports_dir(root), is_export_leftover, removal), removal);
  return removal;
}

}  // namespace

std::uint64_t LeftoverRemoval::removed_bytes() const {
  std::uint64_t total = 0;
  for (const RemovedLeftover& file : removed) total += file.size_bytes;
  return total;
}

LeftoverRemoval remove_cut_leftovers(const fs::path& root) {
  std::lock_guard lock(progress_mutex());
  if (creations_under_way > 0) return {};
  return remove_now(root);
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
  if (creations_under_way == 0) (void)remove_now(root);
  return FilesInProgress::count_locked();
}

}  // namespace quillon::vault

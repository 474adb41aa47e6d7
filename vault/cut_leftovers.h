#pragma once
// What a snapshot, a verification or an export that was cut short (the process killed, the machine
// stopped) leaves in the vault, and its removal: at start, once the vault lock is held, and before
// each snapshot and export.
//
// A leftover is a regular file of one of these forms; nothing else in the two folders is touched,
// so before a snapshot or an export a complete `.db.zst` that the index does not list (left by a
// failed index save) stays:
// - in `snapshots/`: `*.db`, the uncompressed copy of a creation or a verification, with its
//   `-journal`, `-wal` and `-shm` side files; `*.tmp`, a compressed stream or an index that was not
//   yet renamed into place;
// - in `exports/`: `export_temp_*.db` with its side files; `*.tmp`, an archive that was not yet
//   renamed into place.
// At start, when nothing of this process can be under way, also what an archive import that was
// cut short and what earlier versions left:
// - in `snapshots/`: a `*.db.zst` that the index does not list and that is no whole zstd stream
//   (told by its frames, not its name), which versions that compressed into the final name left; a
//   listed snapshot always stays, and so does a whole unlisted one; while the index cannot be read,
//   every `*.db.zst` stays;
// - in `exports/`: `imported_*.zip`, the working copy of an archive import; libzip's own temporary
//   file of an archive of earlier versions, "quillon_<id8>_<stamp>.zip." and six letters or digits.
//
// A creation of this process writes files of the same forms, so the removal runs only while none is
// under way: each one holds a FilesInProgress from its first file to its last. The snapshots folder
// is cleared under the snapshot index mutex, so that an index being saved keeps its `.tmp`. Needs
// no connection and no lock of the caller (and must not be called under the index mutex). A file
// that cannot be removed is reported, never fatal.

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace quillon::vault {

struct RemovedLeftover {
  std::filesystem::path path;
  std::uint64_t size_bytes = 0;
};

// A leftover that stays, or a folder that could not be read, and why.
struct LeftoverNotRemoved {
  std::filesystem::path path;
  std::error_code cause;
};

struct LeftoverRemoval {
  std::vector<RemovedLeftover> removed;  // the snapshots folder first, each folder in name order
  std::vector<LeftoverNotRemoved> not_removed;

  std::uint64_t removed_bytes() const;
};

// The forms a removal takes: those of this version's creations, or at start all of them.
enum class LeftoverForms { of_creations, at_start };

// Removes the leftovers of the vault at `root`; removes nothing while a creation of this process
// is under way.
LeftoverRemoval remove_cut_leftovers(const std::filesystem::path& root,
                                     LeftoverForms forms = LeftoverForms::of_creations);

// One snapshot creation, verification or export of this process under way; movable, so that a
// snapshot taken in steps carries it from the copy to the compression.
class FilesInProgress {
 public:
  FilesInProgress(FilesInProgress&& other) noexcept;
  FilesInProgress& operator=(FilesInProgress&& other) noexcept;
  FilesInProgress(const FilesInProgress&) = delete;
  FilesInProgress& operator=(const FilesInProgress&) = delete;
  ~FilesInProgress();

 private:
  friend FilesInProgress hold_files_in_progress();
  friend FilesInProgress remove_leftovers_and_hold(const std::filesystem::path& root);
  FilesInProgress() = default;
  // For a caller that holds the count's mutex.
  static FilesInProgress count_locked();
  void release();

  bool held_ = false;
};

// For a verification: its temporary copy is safe from the removal until the hold ends.
FilesInProgress hold_files_in_progress();

// For a snapshot or an export: the leftovers go first (unless another creation is under way), then
// the hold begins; a creation starting meanwhile waits until the removal is done.
FilesInProgress remove_leftovers_and_hold(const std::filesystem::path& root);

}  // namespace quillon::vault

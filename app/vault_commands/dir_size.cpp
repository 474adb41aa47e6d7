/*
 * Adds up entry sizes below a folder with a loop over a list of folders still to be read, so a
 * deep tree costs heap memory and not call stack.
 */
#include "app/vault_commands/dir_size.h"

#include <cerrno>
#include <limits>
#include <vector>

#include <sys/stat.h>

namespace quillon::app {

namespace fs = std::filesystem;

namespace {

// Compares `b` with the room left above `a`, since a + b would wrap: with `a` 5 below the maximum,
// b = 5 is added exactly and b = 6 is capped.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The entry's own metadata, links not followed.
std::expected<struct stat, std::error_code> own_metadata(const fs::path& path) {
  struct stat metadata {};
  if (::lstat(path.c_str(), &metadata) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  return metadata;
}

}  // namespace

std::expected<std::uint64_t, std::error_code> dir_size_bytes(const fs::path& folder) {
  std::error_code cause;
  // Links are followed for the starting folder, unlike for the entries below it.
  if (!fs::exists(fs::status(folder, cause))) return 0;
  std::uint64_t total = 0;
  std::vector<fs::path> pending{folder};
  while (!pending.empty()) {
    const fs::path current = std::move(pending.back());
    pending.pop_back();
    fs::directory_iterator entries(current, cause);
    if (cause) return std::unexpected(cause);
    for (; entries != fs::directory_iterator(); entries.increment(cause)) {
      auto metadata = own_metadata(entries->path());
      if (!metadata) return std::unexpected(metadata.error());
      if (S_ISDIR(metadata->st_mode)) {
        // The folder's own st_size is not counted, only what it holds.
        pending.push_back(entries->path());
      } else {
        total = saturating_add(total, static_cast<std::uint64_t>(metadata->st_size));
      }
    }
    // A failed increment also makes the iterator equal to the end, so this check tells an error
    // from a finished folder.
    if (cause) return std::unexpected(cause);
  }
  return total;
}

}  // namespace quillon::app

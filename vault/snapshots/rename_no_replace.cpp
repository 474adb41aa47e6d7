/*
 * Moves files without overwriting by leaving the test for a taken name to the system call that
 * makes the move, so no other process can take the name in between.
 */
#include "vault/snapshots/rename_no_replace.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "vault/file_access.h"

namespace quillon::vault {

namespace {

// `link` refuses an existing target just as the rename flag does. When `unlink` then fails, the
// file is left under both names and the error is returned.
std::error_code link_then_unlink(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return last_system_error();
  if (::unlink(from.c_str()) != 0) return last_system_error();
  return {};
}

}  // namespace

std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int cause = errno;
  // EINVAL comes from a file system that does not support the flag, ENOSYS from a kernel without
  // the call; other causes are real failures.
  if (cause == EINVAL || cause == ENOSYS) return link_then_unlink(from, to);
  return {cause, std::generic_category()};
}

MovedAside move_aside(const std::filesystem::path& from, const std::filesystem::path& folder, const std::string& stem,
                      const std::string& suffix) {
  for (int number = 1;; ++number) {
    const std::string name = number == 1 ? stem + suffix : stem + "_" + std::to_string(number) + suffix;
    MovedAside moved{folder / name, rename_no_replace(from, folder / name)};
    // Success compares unequal to file_exists as well, so it ends the loop just like a real error;
    // only a taken name leads to the next number.
    if (moved.error != std::errc::file_exists) return moved;
  }
}

}  // namespace quillon::vault

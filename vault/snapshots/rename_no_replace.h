#pragma once
// Moving a file to a name that must not already be taken. A plain rename on Linux silently replaces
// the target, which would destroy an earlier backup of the same second.

#include <filesystem>
#include <string>
#include <system_error>

namespace quillon::vault {

// Renames `from` to `to` unless `to` exists (then errc::file_exists). Where the file system cannot
// refuse the replacement itself, a hard link followed by removing `from` does the same.
std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Where a file was moved aside, or why it could not be.
struct MovedAside {
  std::filesystem::path path;
  std::error_code error;
};

// Moves `from` to `<stem><suffix>` in `folder`, or, when that name is taken, to `<stem>_2<suffix>`,
// `<stem>_3<suffix>`, … Nothing is ever replaced.
MovedAside move_aside(const std::filesystem::path& from, const std::filesystem::path& folder, const std::string& stem,
                      const std::string& suffix);

}  // namespace quillon::vault

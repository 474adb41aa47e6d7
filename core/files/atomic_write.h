#pragma once
// Whole-file writes that a crash cannot leave half done: the bytes go to a ".tmp" sibling, are
// flushed to disk, and one rename puts them in place of the old file.

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace quillon::files {

// Which path failed and the system's reason.
struct FileError {
  std::filesystem::path path;
  std::error_code cause;
};

inline constexpr std::filesystem::perms ordinary_file_mode =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
    std::filesystem::perms::group_read | std::filesystem::perms::others_read;
// Files that hold secrets.
inline constexpr std::filesystem::perms private_file_mode =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Writes `bytes` to "<file name>.tmp" in the folder of `path`, with exactly `mode`, flushes it to
// disk and renames it over `path`. A failed write names the ".tmp" path; a failed rename names
// `path` and leaves the ".tmp" file. Either way the old file is untouched.
// Creates or truncates `path` and writes `bytes` into it under its own name, for files whose
// callers accept that a failure leaves them partly written. The error is the system's reason.
std::expected<void, std::error_code> write_file_in_place(const std::filesystem::path& path, std::string_view bytes);

std::expected<void, FileError> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                                     std::filesystem::perms mode = ordinary_file_mode);

}  // namespace quillon::files

#pragma once
// The total size of a folder tree, for the vault status.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>

namespace quillon::app {

// Walks the tree depth-first from an explicit stack; every entry that is not a folder adds its size,
// a symbolic link its own size (it is never followed). Sums saturate at the largest 64-bit value. A
// folder whose own metadata cannot be read totals 0; a failure to read a folder or an entry below
// it ends the walk with that failure.
std::expected<std::uint64_t, std::error_code> dir_size_bytes(const std::filesystem::path& folder);

}  // namespace quillon::app

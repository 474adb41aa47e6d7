#pragma once
// Copying a file that holds secrets (the seller's profile, the tokens): the copy is private (mode
// 0600) from its first byte and appears whole or not at all.

#include <expected>
#include <filesystem>

#include "core/files/atomic_write.h"

namespace quillon::app {

// Copies `source` to `target` through files::write_file_atomically with the private mode. A failure
// names `source` when it cannot be read, else the path the write names.
std::expected<void, files::FileError> copy_secret_file(const std::filesystem::path& source,
                                                       const std::filesystem::path& target);

}  // namespace quillon::app

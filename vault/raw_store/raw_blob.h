#pragma once
// The blob files of the raw store: one zstd frame (level 10) of the body bytes exactly as given,
// compressed and read back in memory in one step. Neither function needs a lock.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "vault/vault_error.h"

namespace quillon::vault {

inline constexpr int raw_compression_level = 10;
// A stored body is never decoded past this size: a damaged or foreign file must not take the
// process's memory.
inline constexpr std::size_t raw_blob_size_cap = std::size_t{512} << 20;

// Creates the shard folder, writes the frame to "<name>.<32 hex>.tmp" beside `path` and renames it
// into place, replacing any file there. A rename that fails while the target exists (another
// writer of the same key got there first) is a success. Failures: the I/O failure at the folder,
// the temporary file or the target; a failed compression is the I/O failure without a path. A
// temporary file may stay behind after a failure.
std::expected<void, VaultError> write_raw_blob(const std::filesystem::path& path, std::string_view body);

// The body of the key's blob. A file that cannot be opened is the I/O failure at its path; one that
// is not a complete zstd frame, or decodes past raw_blob_size_cap, is the I/O failure without a path.
std::expected<std::string, VaultError> read_raw_blob(const std::filesystem::path& root, std::string_view key);

}  // namespace quillon::vault

#pragma once
// Streams one file into another through zstd, 8192 bytes at a time, so that memory use stays flat
// however large the database is; compression runs on two worker threads (one frame all the same).
// Failures are IoAt errors; a decoding failure carries the zstd reason, and input that ends inside
// a frame is "incomplete frame", never a short success.

#include <expected>
#include <filesystem>
#include <system_error>

#include "vault/vault_error.h"

namespace quillon::vault {

inline constexpr int snapshot_compression_level = 10;

// The reasons of zstd failures, for IoAt errors.
const std::error_category& zstd_category();

// Writes `source` compressed as one zstd frame to `target` (created or truncated) and forces it to
// disk. Opening the source names the source; every later failure names the target.
std::expected<void, VaultError> compress_file(const std::filesystem::path& source, const std::filesystem::path& target,
                                              int level);

// Writes the decoded content of `source` to `target` (created or truncated) and forces it to disk.
// Opening or setting up the decoder names the source; every later failure names the target, which
// stays as far as it was written.
std::expected<void, VaultError> decompress_file(const std::filesystem::path& source,
                                                const std::filesystem::path& target);

// Whether `file` holds whole zstd frames and nothing after them, as told by the frames' headers
// and block sizes without decoding, so that a file cut short anywhere is not whole. A file that
// cannot be read, and an empty one, are not whole.
bool holds_whole_zstd_frames(const std::filesystem::path& file);

}  // namespace quillon::vault

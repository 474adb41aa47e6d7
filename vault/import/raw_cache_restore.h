#pragma once
// Copying an archive's raw answers into the vault's raw cache. Only entries named "raw_cache/" +
// a plain relative path are written: folder entries, names holding NUL, a root or drive, an empty
// part, or a ".." that would climb above the folder are skipped, so nothing is ever written outside
// `raw_cache`. Files the archive lacks stay; a file of the same relative path is overwritten.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "vault/import/bounded_extraction.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// The path below `raw_cache` that an entry name stands for, ".." and "." resolved; none when the
// entry is to be skipped.
std::optional<std::filesystem::path> raw_entry_target(std::string_view entry_name);

// Answers the number of files written; creates `raw_cache` when it wrote none and it is missing.
std::expected<std::uint64_t, VaultError> restore_raw_cache_from_zip(const std::filesystem::path& archive,
                                                                    const std::filesystem::path& root,
                                                                    const FreeSpaceProbe& free_space = free_space_of);

}  // namespace quillon::vault

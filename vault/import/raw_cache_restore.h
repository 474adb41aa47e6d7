#pragma once
// Copying an archive's raw answers into the vault's raw cache. Only entries named "raw_cache/" +
// a plain relative path are written: folder entries, names holding NUL, a root or drive, an empty
// part, or a ".." that would climb above the folder are skipped, so nothing is ever written outside
// `raw_cache`. Files the archive lacks stay; a file of the same relative path is overwritten.
//
// The entries are read through once before the import touches the vault (check_raw_entries), so
// that a damaged entry, or one longer than it declares, refuses the archive while nothing has
// changed. What can still fail afterwards is the file system: the restore then stops (the file it
// was writing is removed), keeps the ones it finished, and says how many it left out and why.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <zip.h>

#include "vault/import/bounded_extraction.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// The path below `raw_cache` that an entry name stands for, ".." and "." resolved; none when the
// entry is to be skipped.
std::optional<std::filesystem::path> raw_entry_target(std::string_view entry_name);

// One entry the restore writes.
struct RawEntry {
  zip_uint64_t index = 0;
  std::string name;                // as the archive names it
  std::filesystem::path relative;  // below `raw_cache`
};

// The raw entries of the archive in archive order, each read to its end. Failures: "ZIP error: "
// with the entry's name and libzip's reason for a damaged one; "Integrity check failed: " for one
// that runs past its declared size.
std::expected<std::vector<RawEntry>, VaultError> check_raw_entries(const std::filesystem::path& archive);

struct RawRestore {
  std::uint64_t written = 0;
  std::uint64_t left_out = 0;          // entries not written once one failed, that one included
  std::optional<VaultError> failure;   // why; none when every entry was written
};

// Writes `entries` of `archive` into `raw_cache` below `root`; creates the folder when it wrote
// none and it is missing.
RawRestore restore_raw_cache_from_zip(const std::filesystem::path& archive, const std::vector<RawEntry>& entries,
                                      const std::filesystem::path& root,
                                      const FreeSpaceProbe& free_space = free_space_of);

}  // namespace quillon::vault

#pragma once
// The files of the vault's raw cache as the export puts them into the archive.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "vault/vault_error.h"

namespace quillon::vault {

struct RawCacheFile {
  std::string entry_name;  // "raw_cache/" + the path below the folder, "/" between its parts
  std::filesystem::path path;
  std::uint64_t size_bytes = 0;  // 0 when the file's metadata cannot be read (it is still listed)
};

// Depth first, each folder walked where it is met, in the order its listing yields (nothing is
// sorted); symbolic links are left out. No raw-cache folder: an empty list. A folder that cannot
// be read, or whose next entry cannot, fails naming that folder.
std::expected<std::vector<RawCacheFile>, VaultError> list_raw_cache_files(const std::filesystem::path& root);

}  // namespace quillon::vault

/*
 * Walks the raw-cache folder and turns the files below it into records for the archive. The
 * recursion passes one vector down by reference, so every level appends to the same list. The
 * first folder that fails ends the walk, and its error replaces the list.
 */
#include "vault/export/raw_cache_listing.h"

#include <algorithm>

#include "core/text/utf8.h"
#include "vault/file_access.h"
#include "vault/vault_layout.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

// With raw_cache at /v/raw, the file /v/raw/a/b.json becomes raw_cache/a/b.json.
std::string entry_name_of(const fs::path& file, const fs::path& raw_cache) {
  std::string name = text::decode_lossy(file.lexically_relative(raw_cache).native());
  std::replace(name.begin(), name.end(), '\\', '/');
  return "raw_cache/" + name;
}

std::expected<void, VaultError> walk(const fs::path& folder, const fs::path& raw_cache,
                                     std::vector<RawCacheFile>& files) {
  std::error_code cause;
  fs::directory_iterator entries(folder, cause);
  if (cause) return std::unexpected(io_error_at(folder, cause));
  for (; entries != fs::directory_iterator(); entries.increment(cause)) {
    if (cause) break;
    const fs::directory_entry& entry = *entries;
    std::error_code ignored;
    // Tested before is_directory, which follows links and could lead the recursion out of the
    // folder or round in a loop.
    if (entry.is_symlink(ignored)) continue;
    if (entry.is_directory(ignored)) {
      if (auto walked = walk(entry.path(), raw_cache, files); !walked) return walked;
      continue;
    }
    const auto size = entry.file_size(ignored);
    files.push_back({entry_name_of(entry.path(), raw_cache), entry.path(), ignored ? 0 : size});
  }
  // A failed increment leaves the end iterator, so only cause tells a broken listing from a
  // finished one.
  if (cause) return std::unexpected(io_error_at(folder, cause));
  return {};
}

}  // namespace

std::expected<std::vector<RawCacheFile>, VaultError> list_raw_cache_files(const fs::path& root) {
  const fs::path raw_cache = vault_raw_cache_dir(root);
  std::vector<RawCacheFile> files;
  if (!has_metadata(raw_cache)) return files;
  if (auto walked = walk(raw_cache, raw_cache, files); !walked) return std::unexpected(std::move(walked.error()));
  return files;
}

}  // namespace quillon::vault

/*
 * Derives a blob's key from its content and maps a key to its file in the raw cache.
 */
#include "vault/raw_store/raw_key.h"

#include <algorithm>

#include "core/hash/sha256.h"
#include "vault/vault_layout.h"

namespace quillon::vault {

// The order of the parts goes into the hash: changing it would give the same content another key.
std::string compute_raw_key(std::string_view endpoint, std::string_view params_json, std::string_view body) {
  hash::Sha256 digest;
  digest.update(endpoint);
  digest.update(params_json);
  digest.update(body);
  return digest.finish_hex();
}

bool is_raw_key(std::string_view key) {
  return key.size() == 64 && std::ranges::all_of(key, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::expected<std::filesystem::path, VaultError> raw_blob_path(const std::filesystem::path& root,
                                                               std::string_view key) {
  if (key.size() < 2) {
    return std::unexpected(VaultError{VaultError::IntegrityCheckFailed{"sha256 hex too short: " + std::string(key)}});
  }
  // Checked before the path is built, so no '/' or '.' from a key reaches it.
  if (!is_raw_key(key)) {
    return std::unexpected(VaultError{VaultError::IntegrityCheckFailed{"sha256 hex invalid: " + std::string(key)}});
  }
  // A key starting "3f" lands in sub-folder "3f" under its full name, the form the orphan clean-up
  // matches.
  return vault_raw_cache_dir(root) / std::string(key.substr(0, 2)) / (std::string(key) + ".json.zst");
}

}  // namespace quillon::vault

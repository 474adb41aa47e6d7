#pragma once
// The content key of a raw answer and the blob file it names. The key is the lower-case hex SHA-256
// of endpoint, parameter text and body, joined with nothing between them; version, seller and
// content type are not part of it. Keys also come back from `raw_index` and from imported vaults,
// so a path is built only from a key of exactly 64 lower-case hex digits: anything else fails with
// the integrity failure and touches no file.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "vault/vault_error.h"

namespace quillon::vault {

std::string compute_raw_key(std::string_view endpoint, std::string_view params_json, std::string_view body);

// 64 lower-case hexadecimal digits.
bool is_raw_key(std::string_view key);

// <root>/raw_cache/<first two digits>/<key>.json.zst. Fails with "Integrity check failed: sha256
// hex too short: <key>" under 2 characters and "... sha256 hex invalid: <key>" for any other key
// that is not a raw key.
std::expected<std::filesystem::path, VaultError> raw_blob_path(const std::filesystem::path& root,
                                                               std::string_view key);

}  // namespace quillon::vault

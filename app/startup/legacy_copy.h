#pragma once
// Files left by older installations (the database, the profile and the token files) are copied into
// the vault once, at start, from the first place that has them. A file already in the vault is never
// overwritten.

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "vault/vault_error.h"

namespace quillon::app {

// Where older installations kept their files, in the order they are looked at.
std::vector<std::filesystem::path> legacy_candidate_folders();

// Copies the first `<candidate>/<name>` that exists to `target` and answers its path; none when
// `target` exists or no candidate has the file. Profile and token files get mode 0600.
std::expected<std::optional<std::filesystem::path>, vault::VaultError> copy_legacy_file(
    const std::filesystem::path& target, std::string_view name);

}  // namespace quillon::app

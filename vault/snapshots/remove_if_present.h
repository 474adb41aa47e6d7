#pragma once
// The deletion of a file that a step may or may not have written: a missing file is success, any
// other failure is a VaultError that names the path.

#include <expected>
#include <filesystem>

#include "vault/vault_error.h"

namespace quillon::vault {

// Deletes the file; one that is not there is no error, any other failure names the path.
std::expected<void, VaultError> remove_if_present(const std::filesystem::path& path);

}  // namespace quillon::vault

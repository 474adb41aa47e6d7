#pragma once
// The file steps shared by the vault's small files (bootstrap, lock, start-up log).

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "vault/vault_error.h"

namespace quillon::vault {

// The reason of the system call that just failed, from errno.
std::error_code last_system_error();

// The file's bytes, or the system's reason it could not be read.
std::expected<std::string, std::error_code> read_file_bytes(const std::filesystem::path& path);

// The file's bytes, none when there is no such file; any other failure names the path.
std::expected<std::optional<std::string>, VaultError> read_file_if_present(const std::filesystem::path& path);

// The reasons that mean "there is no such file": the file or a folder on its way is missing.
bool is_not_found(std::error_code cause);

// Whether the file system can report anything about the path (links followed), whatever it is.
bool has_metadata(const std::filesystem::path& path);

// Creates `folder` with every missing ancestor; a failure names `folder`.
std::expected<void, VaultError> create_folders(const std::filesystem::path& folder);

}  // namespace quillon::vault

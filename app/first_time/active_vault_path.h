#pragma once
// The first-time set-up's move of the active vault: bootstrap.json is read, its active entry pointed
// at the folder the seller chose and the file written again whole. The caller holds no vault yet.

#include <expected>
#include <filesystem>
#include <string>

namespace quillon::app {

// Points the active entry of bootstrap.json at `folder`; every other field and entry stays. Fails
// with "bootstrap.json не найден", "Активный VaultEntry не найден в bootstrap.json" (nothing
// written) or the vault error's text.
std::expected<void, std::string> set_active_vault_path(const std::filesystem::path& folder);

}  // namespace quillon::app

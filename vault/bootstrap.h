#pragma once
// bootstrap.json, the only state kept outside a vault: it lists the known vaults and names the
// active one. It lives in the configuration folder (roaming application data), is read strictly
// and written through a ".tmp" sibling, so a failed write never damages the file already there.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/time/instant.h"
#include "vault/vault_error.h"

namespace quillon::vault {

inline constexpr std::uint32_t supported_bootstrap_version = 1;

struct VaultEntry {
  std::string id;  // a version-4 UUID, lower-case and hyphenated
  std::filesystem::path path;
  std::string name;
  time::UtcInstant created_at;
  std::optional<time::UtcInstant> last_opened_at;  // nothing sets it; a read value is kept
  std::string app_version_at_create;

  static const json::RecordTable& json_table();
};

struct Bootstrap {
  std::uint32_t bootstrap_version = supported_bootstrap_version;
  std::vector<VaultEntry> vaults;
  std::string active_vault_id;

  static const json::RecordTable& json_table();
};

// What the start-up finds. Every outcome but first_time carries the active entry's path and id.
struct VaultResolution {
  enum class Outcome { first_time, vault_missing, vault_empty, ready };

  Outcome outcome = Outcome::first_time;
  std::filesystem::path vault_path;
  std::string vault_id;
};

// "first_time", "vault_missing", "vault_empty" or "ready", as the start-up record names them.
std::string_view outcome_name(VaultResolution::Outcome outcome);

// The configuration folder <roaming application data>/com.quillon.app; not created.
std::expected<std::filesystem::path, VaultError> app_config_dir();
std::expected<std::filesystem::path, VaultError> bootstrap_path();
// <Documents>/Quillon; not created.
std::expected<std::filesystem::path, VaultError> default_vault_dir();

// None when there is no file (ENOENT or ENOTDIR); every other failure is an error.
std::expected<std::optional<Bootstrap>, VaultError> read_bootstrap(const std::filesystem::path& path);
// Checks the version and the active id and serialises (a path that is not valid UTF-8 fails) before
// touching anything, then creates the folder, writes "bootstrap.json.tmp" and renames it into place.
std::expected<void, VaultError> write_bootstrap(const std::filesystem::path& path, const Bootstrap& bootstrap);

// A one-vault bootstrap with a fresh id, created now; written nowhere.
Bootstrap new_bootstrap(const std::filesystem::path& vault_path, std::string name, std::string app_version);

// The first entry whose id is the active id, or none.
const VaultEntry* active_vault_entry(const Bootstrap& bootstrap);

std::expected<VaultResolution, VaultError> resolve_bootstrap();
// Only tests existence: nothing is opened, created or written.
std::expected<VaultResolution, VaultError> resolve_vault_from_bootstrap(const std::filesystem::path& path);

}  // namespace quillon::vault

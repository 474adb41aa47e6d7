#pragma once
// `vault_get_status`: where the vault is, how big its parts are and what its database says of itself.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app/state/app_state.h"
#include "core/json/fwd.h"
#include "vault/vault_lock.h"

namespace quillon::app {

struct VaultStatus {
  std::filesystem::path path;  // not valid UTF-8: the answer fails with the writer's text
  std::string vault_id;
  std::uint32_t schema_version = 0;
  std::uint64_t primary_db_size_bytes = 0;  // side files not included; 0 when unreadable
  std::uint64_t raw_cache_size_bytes = 0;   // 0 when the walk fails
  std::uint64_t snapshots_size_bytes = 0;   // 0 when the walk fails
  std::uint64_t snapshot_count = 0;
  vault::LockInfo lock;
  bool migrated_from_legacy = false;  // the `_meta` value is exactly "true"
  std::optional<std::string> created_at;
  std::optional<std::string> created_by_version;

  static const json::RecordTable& json_table();
};

// Opens a connection of its own, without the create flag: a status poll never creates an empty
// `primary.db` where a failed restore left none. It waits for a file swap in progress.
std::expected<VaultStatus, std::string> vault_get_status(AppState& state);

}  // namespace quillon::app

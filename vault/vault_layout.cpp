/*
 * Builds the fixed paths inside a vault folder from its root, and keeps three process-wide file
 * paths that can be set once. The path functions derive from one another, so moving the data
 * folder also moves the database and its side files. The setters and getters at the end share the
 * static cells. A setter has to run before the first read that matters, since an earlier read gets
 * the bare default name.
 */
#include "vault/vault_layout.h"

#include "core/text/utf8.h"

namespace quillon::vault {

namespace fs = std::filesystem;

fs::path vault_data_dir(const fs::path& root) { return root / "data"; }
fs::path vault_db_path(const fs::path& root) { return vault_data_dir(root) / "primary.db"; }
// SQLite names its side files by appending to the database's file name.
fs::path vault_db_wal_path(const fs::path& root) { return vault_db_path(root) += "-wal"; }
// `+=` joins without a separator where `/` would add a path level: root `/v` gives
// `/v/data/primary.db-shm`.
fs::path vault_db_shm_path(const fs::path& root) { return vault_db_path(root) += "-shm"; }
fs::path vault_raw_cache_dir(const fs::path& root) { return root / "raw_cache"; }
fs::path vault_snapshots_dir(const fs::path& root) { return root / "snapshots"; }
fs::path vault_exports_dir(const fs::path& root) { return root / "exports"; }
fs::path startup_log_path(const fs::path& root) { return root / "logs" / "startup.jsonl"; }
fs::path vault_lock_path(const fs::path& root) { return root / ".vault.lock"; }

void PathCell::set(const fs::path& path) {
  std::lock_guard lock(set_mutex_);
  // Checked under the mutex so that the test and the store are one step; otherwise two racing
  // setters could both see null and the later one would replace a path already handed out.
  if (value_.load(std::memory_order_acquire) != nullptr) return;
  // The release store pairs with the acquire load in get(), so a reader that sees the pointer also
  // sees the finished path.
  value_.store(new fs::path(path), std::memory_order_release);
}

fs::path PathCell::get() const {
  const fs::path* value = value_.load(std::memory_order_acquire);
  return value != nullptr ? *value : fs::path{default_name_};
}

PathCell& profile_path_cell() {
  static PathCell cell{"user_profile.json"};
  return cell;
}

PathCell& token_enc_path_cell() {
  static PathCell cell{"token.enc"};
  return cell;
}

PathCell& token_json_path_cell() {
  static PathCell cell{"token.json"};
  return cell;
}

void set_profile_file_path(const fs::path& path) { profile_path_cell().set(path); }

void set_token_file_paths(const fs::path& encrypted, const fs::path& legacy) {
  token_enc_path_cell().set(encrypted);
  token_json_path_cell().set(legacy);
}

fs::path profile_file_path() { return profile_path_cell().get(); }
std::string profile_file_path_string() { return text::decode_lossy(profile_file_path().native()); }
fs::path token_enc_file_path() { return token_enc_path_cell().get(); }
fs::path token_json_file_path() { return token_json_path_cell().get(); }

}  // namespace quillon::vault

#pragma once
// The fixed names inside a vault folder, and the process-wide locations of the user profile and the
// Google token files. The path functions only compute: they neither check nor create anything.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

namespace quillon::vault {

std::filesystem::path vault_data_dir(const std::filesystem::path& root);
std::filesystem::path vault_db_path(const std::filesystem::path& root);
std::filesystem::path vault_db_wal_path(const std::filesystem::path& root);
std::filesystem::path vault_db_shm_path(const std::filesystem::path& root);
std::filesystem::path vault_raw_cache_dir(const std::filesystem::path& root);
std::filesystem::path vault_snapshots_dir(const std::filesystem::path& root);
std::filesystem::path vault_exports_dir(const std::filesystem::path& root);
std::filesystem::path startup_log_path(const std::filesystem::path& root);
std::filesystem::path vault_lock_path(const std::filesystem::path& root);

// A path that can be set once in the life of the process; until then it reads as a bare file name
// (resolved against the working directory). Reads never wait; a set that races another waits for it
// and is then ignored.
class PathCell {
 public:
  explicit PathCell(const char* default_name) : default_name_(default_name) {}
  PathCell(const PathCell&) = delete;
  PathCell& operator=(const PathCell&) = delete;

  // Keeps `path` only when nothing was set before.
  void set(const std::filesystem::path& path);
  std::filesystem::path get() const;

 private:
  const char* default_name_;
  std::mutex set_mutex_;
  // Set once and never freed: it lives as long as the process.
  std::atomic<const std::filesystem::path*> value_{nullptr};
};

// The three cells: the user profile, the encrypted token and the legacy plain token.
PathCell& profile_path_cell();
PathCell& token_enc_path_cell();
PathCell& token_json_path_cell();

void set_profile_file_path(const std::filesystem::path& path);
// Sets each of the two token cells that is still unset.
void set_token_file_paths(const std::filesystem::path& encrypted, const std::filesystem::path& legacy);

std::filesystem::path profile_file_path();
// The profile path as text, with bytes that are not valid UTF-8 replaced by U+FFFD.
std::string profile_file_path_string();
std::filesystem::path token_enc_file_path();
std::filesystem::path token_json_file_path();

}  // namespace quillon::vault

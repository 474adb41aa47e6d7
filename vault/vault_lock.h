#pragma once
// The single-instance lock: ".vault.lock" in the vault folder names the process that works on the
// vault. A lock of another machine, of a process that has ended, of this very process id (left by
// an earlier run that had it) or one that cannot be read is stale and is taken over; a lock of a
// live process on this machine refuses the start.
//
// The claim is exclusive: a fresh lock is hard-linked into place from a complete file of this
// process, so no reader meets a half-written lock, and a stale one is replaced by a rename and read
// back. The processes of this machine also take turns (an flock on the vault folder) while they
// inspect and replace the file, so two starts in the same instant cannot both take over.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/json/fwd.h"
#include "core/time/instant.h"
#include "vault/vault_error.h"

namespace quillon::vault {

struct LockInfo {
  std::uint32_t pid = 0;
  std::string host;
  std::string app_version;
  time::UtcInstant started_at;

  // The same holder: the version is not part of who holds it.
  bool names_same_holder(const LockInfo& other) const;

  static const json::RecordTable& json_table();
};

// The held lock. Destroying it deletes the lock file, but only while the file still names this
// holder (pid, host, started_at); every error of that clean-up is ignored.
class VaultLockGuard {
 public:
  VaultLockGuard(std::filesystem::path lock_path, LockInfo info);
  ~VaultLockGuard();
  VaultLockGuard(VaultLockGuard&& other) noexcept;
  VaultLockGuard& operator=(VaultLockGuard&& other) noexcept;
  VaultLockGuard(const VaultLockGuard&) = delete;
  VaultLockGuard& operator=(const VaultLockGuard&) = delete;

  const std::filesystem::path& lock_path() const { return lock_path_; }
  const LockInfo& info() const { return info_; }

 private:
  void release();

  std::filesystem::path lock_path_;
  LockInfo info_;
  bool held_ = true;
};

// Creates the vault folder if needed and takes its lock. Fails with Locked (the holder's pid and
// host, the file left as it is), or with the IO or JSON error of a step.
std::expected<VaultLockGuard, VaultError> acquire_vault_lock(const std::filesystem::path& root,
                                                             std::string_view app_version);

}  // namespace quillon::vault

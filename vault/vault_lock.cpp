#include "vault/vault_lock.h"

#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>

#include "core/json/json.h"
#include "core/json/record.h"
#include "core/time/clock.h"
#include "platform/system/process_info.h"
#include "vault/file_access.h"
#include "vault/remove_file_quietly.h"
#include "vault/vault_layout.h"

namespace quillon::vault {

namespace fs = std::filesystem;

const json::RecordTable& LockInfo::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"LockInfo", {
      field<&LockInfo::pid>("pid"),
      field<&LockInfo::host>("host"),
      field<&LockInfo::app_version>("app_version"),
      field<&LockInfo::started_at>("started_at"),
  }};
  return table;
}

bool LockInfo::names_same_holder(const LockInfo& other) const {
  return pid == other.pid && host == other.host && started_at == other.started_at;
}

namespace {

// Claims that keep meeting another process's change give up after this many rounds.
constexpr int max_claim_rounds = 8;

// The turn of this process among the processes of this machine that inspect or replace the lock:
// an flock on the vault folder, held for the object's lifetime. Where the folder cannot be locked
// the exclusive claim still holds on its own.
class FolderTurn {
 public:
  explicit FolderTurn(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderTurn() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderTurn(const FolderTurn&) = delete;
  FolderTurn& operator=(const FolderTurn&) = delete;

 private:
  int fd_;
};

// This process's complete lock file beside the lock, removed when the claim is over.
class StagedLock {
 public:
  explicit StagedLock(const fs::path& lock_path, std::uint32_t pid)
      : path_(lock_path.parent_path() / fmt::format(".vault.lock.{}.tmp", pid)) {}
  ~StagedLock() { remove_file_quietly(path_); }
  StagedLock(const StagedLock&) = delete;
  StagedLock& operator=(const StagedLock&) = delete;

  const fs::path& path() const { return path_; }

  std::expected<void, VaultError> write(std::string_view bytes) const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(io_error_at(path_, last_system_error()));
    std::string_view rest = bytes;
    while (!rest.empty()) {
      const ssize_t written = ::write(fd, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) {
        const auto cause = last_system_error();
        ::close(fd);
        return std::unexpected(io_error_at(path_, cause));
      }
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0) return std::unexpected(io_error_at(path_, last_system_error()));
    return {};
  }

 private:
  fs::path path_;
};

std::optional<LockInfo> read_lock(const fs::path& lock_path) {
  auto bytes = read_file_bytes(lock_path);
  if (!bytes) return std::nullopt;
  auto info = json::read<LockInfo>(*bytes, json::Use::stored_data);
  if (!info) return std::nullopt;
  return *std::move(info);
}

enum class LockState { absent, stale, held };

struct Inspection {
  LockState state;
  LockInfo holder;  // when held
};

Inspection inspect(const fs::path& lock_path, const LockInfo& ours) {
  if (!has_metadata(lock_path)) return {LockState::absent, {}};
  auto holder = read_lock(lock_path);
  // Our own pid on our host can only be a left-over of an earlier run that had the same id.
  if (!holder || holder->host != ours.host || holder->pid == ours.pid || !platform::is_process_alive(holder->pid)) {
    return {LockState::stale, {}};
  }
  return {LockState::held, *std::move(holder)};
}

// One round of the claim: true when the lock is ours, false when another process changed it first.
std::expected<bool, VaultError> claim(const fs::path& lock_path, const LockInfo& ours, const StagedLock& staged,
                                      std::string_view bytes) {
  const Inspection found = inspect(lock_path, ours);
  if (found.state == LockState::held) {
    return std::unexpected(VaultError{VaultError::Locked{found.holder.pid, found.holder.host}});
  }
  if (auto written = staged.write(bytes); !written) return std::unexpected(written.error());
  if (found.state == LockState::absent) {
    if (::link(staged.path().c_str(), lock_path.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    return std::unexpected(io_error_at(lock_path, last_system_error()));
  }
  if (::rename(staged.path().c_str(), lock_path.c_str()) != 0) {
    return std::unexpected(io_error_at(lock_path, last_system_error()));
  }
  const auto now_there = read_lock(lock_path);
  return now_there && now_there->names_same_holder(ours);
}

}  // namespace

VaultLockGuard::VaultLockGuard(fs::path lock_path, LockInfo info)
    : lock_path_(std::move(lock_path)), info_(std::move(info)) {}

VaultLockGuard::~VaultLockGuard() { release(); }

VaultLockGuard::VaultLockGuard(VaultLockGuard&& other) noexcept
    : lock_path_(std::move(other.lock_path_)), info_(std::move(other.info_)), held_(std::exchange(other.held_, false)) {}

VaultLockGuard& VaultLockGuard::operator=(VaultLockGuard&& other) noexcept {
  if (this != &other) {
    release();
    lock_path_ = std::move(other.lock_path_);
    info_ = std::move(other.info_);
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

void VaultLockGuard::release() {
  if (!std::exchange(held_, false)) return;
  FolderTurn turn(lock_path_.parent_path());
  // A lock that another process has taken over meanwhile is theirs now.
  if (const auto now_there = read_lock(lock_path_); now_there && now_there->names_same_holder(info_)) {
    remove_file_quietly(lock_path_);
  }
}

std::expected<VaultLockGuard, VaultError> acquire_vault_lock(const fs::path& root, std::string_view app_version) {
  if (auto created = create_folders(root); !created) return std::unexpected(created.error());
  const fs::path lock_path = vault_lock_path(root);
  LockInfo ours{
      .pid = platform::current_process_id(),
      .host = platform::current_host_name(),
      .app_version = std::string(app_version),
      .started_at = time::active_clock().now().utc,
  };
  auto bytes = json::write(ours, json::Layout::pretty);
  if (!bytes) return std::unexpected(VaultError{VaultError::Json{bytes.error().message}});

  FolderTurn turn(root);
  const StagedLock staged(lock_path, ours.pid);
  for (int round = 0; round < max_claim_rounds; ++round) {
    auto claimed = claim(lock_path, ours, staged, *bytes);
    if (!claimed) return std::unexpected(claimed.error());
    if (*claimed) return VaultLockGuard(lock_path, std::move(ours));
  }
  return std::unexpected(io_error_at(lock_path, std::make_error_code(std::errc::device_or_resource_busy)));
}

}  // namespace quillon::vault

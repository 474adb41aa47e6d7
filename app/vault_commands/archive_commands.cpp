#include "app/vault_commands/archive_commands.h"

#include <cerrno>
#include <mutex>
#include <shared_mutex>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "app/app_context.h"
#include "app/vault_commands/live_connection.h"
#include "app/vault_commands/swap_and_reopen.h"
#include "app/vault_commands/vault_error_text.h"
#include "vault/remove_file_quietly.h"
#include "vault/snapshots/file_stamp.h"
#include "vault/snapshots/snapshot_locks.h"
#include "vault/snapshots/snapshot_store.h"
#include "vault/startup_log.h"
#include "vault/vault_layout.h"

namespace quillon::app {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t default_startup_log_limit = 20;

std::string system_error_text() { return std::error_code(errno, std::generic_category()).message(); }

// Creates or truncates `path` with `bytes`; a partly written file stays.
std::expected<void, std::string> write_working_copy(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(system_error_text());
  const auto* next = reinterpret_cast<const char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      const std::string reason = system_error_text();
      ::close(fd);
      return std::unexpected(reason);
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0) return std::unexpected(system_error_text());
  return {};
}

class RemoveWhenDone {
 public:
  explicit RemoveWhenDone(fs::path path) : path_(std::move(path)) {}
  ~RemoveWhenDone() { vault::remove_file_quietly(path_); }
  RemoveWhenDone(const RemoveWhenDone&) = delete;
  RemoveWhenDone& operator=(const RemoveWhenDone&) = delete;

 private:
  fs::path path_;
};

}  // namespace

std::expected<vault::VaultExportResult, std::string> vault_export(std::optional<vault::ExportArgs> args,
                                                                 AppState& state) {
  const bool include_raw = args && args->include_raw;
  return with_vault_error_text(vault::export_vault(state.vault_root, state.vault_id, include_raw, APP_VERSION));
}

std::expected<vault::VaultImportResult, std::string> vault_import(vault::ImportArgs args, AppState& state) {
  const fs::path& root = state.vault_root;
  const fs::path exports = vault::vault_exports_dir(root);
  std::error_code cause;
  fs::create_directories(exports, cause);
  if (cause) return std::unexpected(cause.message());
  const fs::path working_copy = exports / ("imported_" + vault::file_stamp_now() + ".zip");
  if (auto written = write_working_copy(working_copy, args.file_bytes); !written) {
    return std::unexpected(std::move(written.error()));
  }
  RemoveWhenDone remove_working_copy(working_copy);

  auto snapshot = with_live_connection(*state.db, [&](sqlite::Connection& connection) {
    return vault::create_auto(connection, root, "pre_import", APP_VERSION);
  });
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));

  // Taken inside the swap, after the Database lock (the order a restore keeps too), and let go only
  // once the file has been reopened.
  std::unique_lock<std::shared_mutex> file_guard;
  std::optional<vault::VaultImportResult> imported;
  const vault::ImportOptions options{args.replace_existing, args.allow_different_vault_id};
  auto swapped = swap_and_reopen(*state.db, root, FileReplacement::import, [&]() -> std::expected<void, std::string> {
    file_guard = std::unique_lock(vault::database_file_guard());
    auto result = vault::import_vault(root, state.vault_id, working_copy, options, APP_VERSION);
    if (!result) return std::unexpected(result.error().message());
    imported = std::move(*result);
    return {};
  });
  if (!swapped) return std::unexpected(std::move(swapped.error()));
  return std::move(*imported);
}

std::expected<vault::CsvExportResult, std::string> export_csv(std::vector<std::string> tables, AppState& state) {
  if (tables.empty()) return std::unexpected(std::string("Не выбрано ни одной таблицы для экспорта."));
  return with_live_connection(*state.db, [&](sqlite::Connection& connection) {
    return vault::export_tables_csv(connection, state.vault_root, tables);
  });
}

std::expected<std::vector<vault::StartupLogEntry>, std::string> vault_startup_log(std::optional<std::uint64_t> limit,
                                                                                 AppState& state) {
  return with_vault_error_text(vault::read_startup_log_tail(vault::startup_log_path(state.vault_root),
                                                            limit.value_or(default_startup_log_limit)));
}

}  // namespace quillon::app

#include "app/vault_commands/archive_commands.h"

#include <mutex>
#include <shared_mutex>
#include <system_error>

#include "app/app_context.h"
#include "app/state/cabinet_rewrite_guard.h"
#include "app/vault_commands/live_connection.h"
#include "app/vault_commands/new_vault_seeds.h"
#include "app/vault_commands/swap_and_reopen.h"
#include "app/vault_commands/vault_error_text.h"
#include "core/files/atomic_write.h"
#include "vault/export/temporary_file_guard.h"
#include "vault/snapshots/file_stamp.h"
#include "vault/snapshots/snapshot_locks.h"
#include "vault/snapshots/snapshot_store.h"
#include "vault/startup_log.h"
#include "vault/vault_layout.h"

namespace quillon::app {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t default_startup_log_limit = 20;

// Takes the bytes over, so that they are freed as soon as they are on disk: the import reads the
// copy, and the archive is held in memory once, not for the whole import.
std::expected<void, std::string> save_working_copy(const fs::path& path, std::string bytes) {
  if (auto written = files::write_file_in_place(path, bytes); !written) return std::unexpected(written.error().message());
  return {};
}

}  // namespace

std::expected<vault::VaultExportResult, std::string> vault_export(std::optional<vault::ExportArgs> args,
                                                                 AppState& state) {
  const bool include_raw = args && args->include_raw;
  return with_vault_error_text(vault::export_vault(state.vault_root, state.vault_id, include_raw, APP_VERSION));
}

std::expected<vault::VaultImportResult, std::string> vault_import(vault::ImportArgs args, AppState& state) {
  const auto hold = CabinetRewriteGuard::begin(state, CabinetRewrite::import);
  if (!hold) return std::unexpected(hold.error());
  const fs::path& root = state.vault_root;
  const fs::path exports = vault::vault_exports_dir(root);
  std::error_code cause;
  fs::create_directories(exports, cause);
  if (cause) return std::unexpected(cause.message());
  const fs::path working_copy = exports / ("imported_" + vault::file_stamp_now() + ".zip");
  // A partly written copy stays when the write fails.
  if (auto saved = save_working_copy(working_copy, std::move(args.file_bytes)); !saved) return std::unexpected(saved.error());
  vault::TemporaryFileGuard remove_working_copy(working_copy);

  auto snapshot = with_live_connection(*state.db, [&](sqlite::Connection& connection) {
    return vault::create_auto(connection, root, "pre_import", APP_VERSION);
  });
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));

  // Taken inside the swap, after the Database lock (the order a restore keeps too), and let go only
  // once the file has been reopened.
  std::unique_lock<std::shared_mutex> file_guard;
  std::optional<vault::VaultImportResult> imported;
  const vault::ImportOptions options{args.replace_existing, args.allow_different_vault_id,
                                    [&] { return open_new_vault_seeds(state.vault_id); }};
  auto swapped = swap_and_reopen(*state.db, root, FileReplacement::import, [&]() -> std::expected<void, std::string> {
    file_guard = std::unique_lock(vault::database_file_guard());
    auto result = vault::import_vault(root, state.vault_id, working_copy, options, APP_VERSION);
    if (!result) return std::unexpected(result.error().message());
    imported = std::move(*result);
    return {};
  });
  if (!swapped) return std::unexpected(std::move(swapped.error()));
  // The imported rows may come without sums, or with sums of another form: they are made whole again.
  state.sums_keeping->request();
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

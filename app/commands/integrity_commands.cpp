#include "app/commands/integrity_commands.h"

#include <chrono>
#include <shared_mutex>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sqlite3.h>

#include "app/analytics/store/metric_sums/sums_check.h"
#include "app/analytics/store/metric_sums/sums_state.h"
#include "app/vault_commands/live_connection.h"
#include "core/sqlite/transaction.h"
#include "vault/snapshots/snapshot_locks.h"

namespace quillon::app {
namespace {

vault::VaultError failed(const sqlite::Error& error) { return vault::VaultError{vault::VaultError::Sqlite{error.message}}; }

struct Checked {
  vault::IntegrityReport report;
  analytics::SumsCheck sums;
};

// The file's check, then, when the file is sound, the kept sums' check, in one read of the database.
std::expected<Checked, vault::VaultError> check(sqlite::Connection& connection) {
  auto read = sqlite::Transaction::begin_deferred(connection);
  if (!read) return std::unexpected(failed(read.error()));
  auto report = vault::run_integrity_check(connection);
  if (!report) return std::unexpected(std::move(report.error()));
  if (!report->ok) return Checked{std::move(*report), {}};
  auto sums = analytics::check_kept_sums(connection);
  if (!sums) return std::unexpected(failed(sums.error()));
  return Checked{std::move(*report), std::move(*sums)};
}

// On a connection of its own, so that the pages go on while it reads the whole file; the file is
// not replaced meanwhile. A database without a file (in tests) is checked on the live connection.
std::expected<Checked, std::string> check_apart(db::Database& database) {
  auto file = database.with_connection(
      [](sqlite::Connection& connection) -> std::expected<std::string, sqlite::Error> { return connection.file_name(); });
  if (!file) return std::unexpected(std::move(file.error().message));
  if (file->empty()) return with_live_connection(database, check);
  std::shared_lock file_guard(vault::database_file_guard());
  constexpr int existing_file = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  auto connection = sqlite::Connection::open(*file, existing_file, std::chrono::milliseconds(5000));
  if (!connection) return std::unexpected(std::move(connection.error().message));
  return with_vault_error_text(check(*connection));
}

}  // namespace

std::expected<vault::IntegrityReport, std::string> check_vault_integrity(AppState& state) {
  auto checked = check_apart(*state.db);
  if (!checked) return std::unexpected(std::move(checked.error()));
  vault::IntegrityReport& report = checked->report;
  const analytics::SumsCheck& sums = checked->sums;
  if (sums.cells_differing == 0) return std::move(report);
  auto forgotten = state.db->with_connection(analytics::forget_sums);
  if (!forgotten) return std::unexpected(std::move(forgotten.error().message));
  state.sums_keeping->request();
  report.ok = false;
  report.errors.push_back(fmt::format(
      "суммы дашбордов расходятся со строками метрик (ячеек: {}; {}); пока они пересчитываются в фоне, дашборды "
      "считают по строкам",
      sums.cells_differing, fmt::join(sums.first_differences, "; ")));
  return std::move(report);
}

}  // namespace quillon::app

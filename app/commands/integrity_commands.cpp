/*
 * Runs the two checks of the vault and turns their outcome into one report or one error text. A
 * database with a file is checked on a separate read-only connection, one without a file name on
 * the live connection. Both ways meet in the same two steps: first the checks, then the report,
 * which has the sums forgotten if they differ. The request to build the sums again comes last, and
 * only after forgetting them has succeeded.
 */
#include "app/commands/integrity_commands.h"

#include <chrono>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/analytics/store/metric_sums/sums_check.h"
#include "app/analytics/store/metric_sums/sums_state.h"
#include "app/db/open.h"
#include "app/events/emit_event.h"
#include "app/vault_commands/live_connection.h"
#include "app/vault_commands/vault_error_text.h"

namespace quillon::app {
namespace {

// Read-only, URI file names, no internal mutex.
constexpr int read_only_flags = 0x8041;
// How long the separate connection waits on a lock held by another connection before it gives up
// with an error.
constexpr std::chrono::milliseconds busy_timeout{5000};

// Carries over only the message of the database error, as the vault's error type expects.
vault::VaultError failed(const sqlite::Error& error) { return vault::VaultError{vault::VaultError::Sqlite{error.message}}; }

// The file's check and the sums' on `connection`; answers the sums' comparison too when the file is
// sound.
struct Checked {
  vault::IntegrityReport report;
  // Empty when the file is unsound and the sums were not compared; a value with no differing cells
  // means that they agree.
  std::optional<analytics::SumsCheck> sums;
};

// An error here means that a check could not be run; damage that was found is a normal answer with
// `report.ok` false. `stage` may be empty, and calling an empty std::function throws, hence the
// tests.
std::expected<Checked, vault::VaultError> run_checks(sqlite::Connection& connection, const IntegrityStage& stage) {
  if (stage) stage("file");
  auto report = vault::run_integrity_check(connection);
  if (!report) return std::unexpected(std::move(report.error()));
  if (!report->ok) return Checked{std::move(*report), std::nullopt};
  if (stage) stage("sums");
  auto sums = analytics::check_kept_sums(connection);
  if (!sums) return std::unexpected(failed(sums.error()));
  return Checked{std::move(*report), std::move(*sums)};
}

// Sums that differ are put out of use by `forget` and named in the report.
using ForgetSums = std::function<std::expected<void, sqlite::Error>()>;
// An unsound file, or sums that agree, leave the report as it was and `forget` uncalled.
std::expected<vault::IntegrityReport, vault::VaultError> reported(Checked checked, const ForgetSums& forget) {
  if (!checked.sums || checked.sums->cells_differing == 0) return std::move(checked.report);
  // When the sums cannot be forgotten the caller gets this error in place of the report.
  if (auto forgotten = forget(); !forgotten) return std::unexpected(failed(forgotten.error()));
  vault::IntegrityReport report = std::move(checked.report);
  report.ok = false;
  report.errors.push_back(fmt::format(
      "суммы дашбордов расходятся со строками метрик (ячеек: {}; {}); пока они пересчитываются в фоне, дашборды "
      "считают по строкам",
      checked.sums->cells_differing, fmt::join(checked.sums->first_differences, "; ")));
  return report;
}


// Both checks on a connection of their own, one snapshot of the file.
std::expected<Checked, vault::VaultError> check_file(const std::string& file, const IntegrityStage& stage) {
  auto connection = sqlite::Connection::open(file, read_only_flags, busy_timeout);
  if (!connection) return std::unexpected(failed(connection.error()));
  // Without the transaction a write committed between the checks could show them different states
  // of the data.
  if (auto begun = connection->execute_batch("BEGIN"); !begun) return std::unexpected(failed(begun.error()));
  // The result is held, not returned at once, so that the transaction also ends when a check
  // fails.
  auto checked = run_checks(*connection, stage);
  (void)connection->execute_batch("COMMIT");
  return checked;
}

}  // namespace

std::expected<vault::IntegrityReport, std::string> check_vault_integrity(AppState& state, const IntegrityStage& stage) {
  db::Database& database = *state.db;
  auto file = db::database_file(database);
  if (!file) return std::unexpected(std::move(file.error().message));
  // No file name means that there is nothing a second connection could open.
  if (file->empty()) {
    bool forgotten = false;
    auto report = with_live_connection(database, [&](sqlite::Connection& connection)
                                                     -> std::expected<vault::IntegrityReport, vault::VaultError> {
      auto checked = run_checks(connection, stage);
      if (!checked) return std::unexpected(std::move(checked.error()));
      return reported(std::move(*checked), [&] {
        // The live connection is already in hand here, so the sums are forgotten on it directly.
        auto forgot = analytics::forget_sums(connection);
        forgotten = forgot.has_value();
        return forgot;
      });
    });
    if (forgotten) state.sums_keeping->request();
    return report;
  }
  auto checked = check_file(*file, stage);
  if (!checked) return std::unexpected(checked.error().message());
  bool forgotten = false;
  auto report = with_vault_error_text(reported(std::move(*checked), [&] {
    // The connection that ran the checks was read-only and closed when `check_file` returned, so
    // this write goes through the shared one.
    auto forgot = database.with_connection([](sqlite::Connection& connection) { return analytics::forget_sums(connection); });
    forgotten = forgot.has_value();
    return forgot;
  }));
  // Built again in the background, asked once the lock is let go.
  if (forgotten) state.sums_keeping->request();
  return report;
}

std::expected<vault::IntegrityReport, std::string> vault_integrity_check(AppState& state, const webview::AppHandle& app) {
  // The stage goes into the JSON unescaped, which holds because the stages are the fixed words
  // "file" and "sums".
  return check_vault_integrity(state, [&](std::string_view stage) {
    // A refused emit changes nothing of the check.
    (void)emit_event(app, "integrity_check_progress", fmt::format(R"({{"stage":"{}"}})", stage));
  });
}

}  // namespace quillon::app

#include "app/commands/integrity_commands.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/analytics/store/metric_sums/sums_check.h"
#include "app/analytics/store/metric_sums/sums_state.h"
#include "app/vault_commands/live_connection.h"

namespace quillon::app {
namespace {

std::expected<vault::IntegrityReport, vault::VaultError> check(sqlite::Connection& connection) {
  auto report = vault::run_integrity_check(connection);
  if (!report || !report->ok) return report;
  const auto failed = [](const sqlite::Error& error) { return vault::VaultError{vault::VaultError::Sqlite{error.message}}; };
  auto sums = analytics::check_kept_sums(connection);
  if (!sums) return std::unexpected(failed(sums.error()));
  if (sums->cells_differing == 0) return report;
  if (auto forgotten = analytics::forget_sums(connection); !forgotten) return std::unexpected(failed(forgotten.error()));
  report->ok = false;
  report->errors.push_back(fmt::format(
      "суммы дашбордов расходятся со строками метрик (ячеек: {}; {}); до следующего запуска дашборды считают по "
      "строкам, при запуске суммы будут пересчитаны",
      sums->cells_differing, fmt::join(sums->first_differences, "; ")));
  return report;
}

}  // namespace

std::expected<vault::IntegrityReport, std::string> check_vault_integrity(AppState& state) {
  return with_live_connection(*state.db, check);
}

}  // namespace quillon::app

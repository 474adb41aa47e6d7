/*
 * Runs a ledger report against the shared database and turns its result into what a command
 * answers: the report record or an error text. Each command makes one report call and passes the
 * result through the same template, so error wording is decided in one place. Nothing is kept
 * between calls.
 */
#include "app/ledger/commands/report_commands.h"

#include <utility>

#include "app/db/storage_errors.h"
#include "app/ledger/reports/accounts_overview.h"
#include "app/ledger/reports/open_amounts.h"
#include "app/ledger/reports/overview.h"
#include "app/ledger/reports/period_grouping.h"
#include "app/ledger/reports/pnl.h"

namespace quillon::ledger {
namespace {

// The lock case is tested first because with_error_text would put its prefix before the message,
// while a poisoned lock must answer its message alone. Other errors, and successful reports, go on
// to with_error_text.
template <class Report>
std::expected<Report, std::string> answer(std::expected<Report, sqlite::Error> report) {
  if (!report && report.error().kind == sqlite::ErrorKind::lock_poisoned) {
    return std::unexpected(std::move(report.error().message));
  }
  return db::with_error_text(std::move(report));
}

}  // namespace

std::expected<DdsOverview, std::string> dds_get_overview(std::string date_from, std::string date_to,
                                                         std::optional<std::string> group_by, app::AppState& state) {
  // Only an absent grouping gets the default; a text that is present goes to the report unchecked,
  // even when empty.
  return answer(get_dds_overview(*state.db, date_from, date_to, group_by.value_or(std::string(default_group_by))));
}

std::expected<DdsPnlReport, std::string> dds_get_pnl(std::string date_from, std::string date_to,
                                                     std::optional<std::string> group_by, app::AppState& state) {
  return answer(get_dds_pnl(*state.db, date_from, date_to, group_by.value_or(std::string(default_group_by))));
}

std::expected<DdsAccountsOverview, std::string> dds_get_accounts_overview(std::string date_from, std::string date_to,
                                                                          std::optional<std::string> group_by,
                                                                          app::AppState& state) {
  return answer(
      get_dds_accounts_overview(*state.db, date_from, date_to, group_by.value_or(std::string(default_group_by))));
}

std::expected<DdsOpenAmounts, std::string> dds_get_open_amounts(std::optional<std::string> as_of_date,
                                                                app::AppState& state) {
  // No date is worked out here: the report receives a text either way and itself resolves an
  // absent date.
  return answer(get_dds_open_amounts(*state.db, as_of_date.value_or("")));
}

}  // namespace quillon::ledger

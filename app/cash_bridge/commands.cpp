/*
 * Connects the page's requests to the cash bridge's storage and calculations. Each command reads
 * or writes through `state.db`, turns a database error into text and hands the rows to a
 * calculation where one is needed. Saves first pass through `prepare_for_save`, while the payout
 * commands first pass through `settings_of`, which never fails. Nothing is kept between calls, so
 * each command works from what is stored at that moment.
 */
#include "app/cash_bridge/commands.h"

#include <fmt/format.h>

#include "app/cash_bridge/forecast.h"
#include "app/cash_bridge/money.h"
#include "app/cash_bridge/store/cash_bridge_ledger_reads.h"
#include "app/cash_bridge/store/cash_bridge_recurring.h"
#include "app/cash_bridge/store/cash_bridge_scenarios.h"
#include "app/cash_bridge/wb_payout.h"
#include "app/db/storage_errors.h"

namespace quillon::cash_bridge {
namespace {

// Limits the lists and ledger reads to one seller. Reading or deleting by id does not pass it on.
constexpr std::int64_t application_seller = 1;

// The stamps and seller every save sets before it writes.
template <class Row>
void prepare_for_save(Row& row, const std::string& stamp) {
  // Fills only what is missing, so saving an existing row again keeps its first creation stamp as
  // long as the caller sends it back.
  if (row.created_at.empty()) row.created_at = stamp;
  if (row.seller_id == 0) row.seller_id = application_seller;
}

// The scenario's settings; a missing id, an unknown one or a failed read give the defaults.
PayoutSettings settings_of(std::optional<std::int64_t> scenario_id, app::AppState& state) {
  // The stored result has two layers: the read may fail, and a good read may find no row. Both end
  // as an empty optional, so the caller cannot tell them apart from a scenario that was never
  // named.
  if (!scenario_id) return payout_settings(std::nullopt);
  auto scenario = get_cash_bridge_scenario(*state.db, *scenario_id);
  return payout_settings(scenario ? *scenario : std::nullopt);
}

}  // namespace

using db::with_error_text;

std::expected<std::vector<CashBridgeScenarioRow>, std::string> cash_bridge_list_scenarios(app::AppState& state) {
  return with_error_text(list_cash_bridge_scenarios(*state.db, application_seller), "");
}

std::expected<std::int64_t, std::string> cash_bridge_save_scenario(CashBridgeScenarioRow scenario,
                                                                   app::AppState& state) {
  // The clock is read once, so a new scenario gets the same text in `created_at` and `updated_at`.
  const std::string stamp = local_time_stamp();
  prepare_for_save(scenario, stamp);
  scenario.updated_at = stamp;
  return with_error_text(upsert_cash_bridge_scenario(*state.db, scenario), "");
}

std::expected<void, std::string> cash_bridge_delete_scenario(std::int64_t id, app::AppState& state) {
  return with_error_text(delete_cash_bridge_scenario(*state.db, id), "");
}

// Reads the whole row, changes the anchor and two stamps, and writes the whole row back. The other
// settings, the seller and the creation stamp go back as they were read.
std::expected<CashBridgeScenarioRow, std::string> cash_bridge_roll_forward(std::int64_t scenario_id,
                                                                           app::AppState& state) {
  auto stored = with_error_text(get_cash_bridge_scenario(*state.db, scenario_id), "Ошибка чтения сценария: ");
  if (!stored) return std::unexpected(stored.error());
  // The outer test above covers a failed read; this inner one covers an id with no row, which
  // would otherwise be dereferenced below.
  if (!*stored) return std::unexpected(fmt::format("Сценарий {} не найден", scenario_id));
  CashBridgeScenarioRow scenario = std::move(**stored);
  const std::string stamp = local_time_stamp();
  scenario.anchor_date = time::format_day(current_week_monday());
  scenario.last_rolled_at = stamp;
  scenario.updated_at = stamp;
  auto written = with_error_text(upsert_cash_bridge_scenario(*state.db, scenario), "Ошибка сохранения: ");
  // The value of a successful write is not used. The answer is the row in memory, which holds what
  // was sent to storage.
  if (!written) return std::unexpected(written.error());
  return scenario;
}

std::expected<std::vector<CashBridgeRecurringRow>, std::string> cash_bridge_list_recurring(app::AppState& state) {
  return with_error_text(list_cash_bridge_recurring(*state.db, application_seller), "");
}

std::expected<std::int64_t, std::string> cash_bridge_save_recurring(CashBridgeRecurringRow recurring,
                                                                    app::AppState& state) {
  // Sets no `updated_at`, unlike the scenario save; only an empty creation stamp and a zero seller
  // are filled in.
  prepare_for_save(recurring, local_time_stamp());
  return with_error_text(save_cash_bridge_recurring(*state.db, recurring), "");
}

std::expected<void, std::string> cash_bridge_delete_recurring(std::int64_t id, app::AppState& state) {
  return with_error_text(delete_cash_bridge_recurring(*state.db, id), "");
}

std::expected<std::vector<RecurringCandidate>, std::string> detect_recurring_now(app::AppState& state) {
  // Collects the ledger row by row during the visit, so the rows are never gathered in a list
  // here. The callback refers to this local object and must not be kept after the visit.
  RecurringDetector detector;
  auto read = with_error_text(visit_recurring_ledger_rows(*state.db, application_seller,
                                                          [&](const RecurringLedgerRow& row) { detector.add(row); }),
                              "");
  // Candidates are asked for only after a complete visit. A read that breaks off halfway gives an
  // error, not proposals from part of the ledger.
  if (!read) return std::unexpected(read.error());
  return detector.candidates();
}

std::expected<std::vector<WbWeekPayout>, std::string> suggest_wb_payouts(double current_rub, double for_withdraw_rub,
                                                                        std::optional<std::int64_t> scenario_id,
                                                                        app::AppState& state) {
  // Only the number of weeks and the weekly assumption are used here; the scenario's anchor plays
  // no part in this proposal.
  const PayoutSettings settings = settings_of(scenario_id, state);
  return suggest_wb_week_payouts(kopecks_from_rub(current_rub), kopecks_from_rub(for_withdraw_rub), settings.weeks,
                                 settings.weekly_assumption_kopecks);
}

std::expected<std::vector<WbWeekPayout>, std::string> suggest_wb_payouts_from_dds(
    std::optional<std::int64_t> scenario_id, app::AppState& state) {
  const PayoutSettings settings = settings_of(scenario_id, state);
  // The horizon is counted from the anchor, not from today: 4 weeks end 28 days after it, on the
  // day that follows the last week. The query below still starts at today, so the weeks between
  // anchor and today are not read.
  const auto end = settings.anchor + std::chrono::days{7 * settings.weeks};
  auto income = with_error_text(
      list_dds_income_between(*state.db, application_seller, time::format_day(local_today()), time::format_day(end)),
      "Ошибка чтения доходов ДДС: ");
  if (!income) return std::unexpected(income.error());
  return build_week_payouts(*income, settings);
}

std::expected<ReserveSuggestion, std::string> cash_bridge_suggest_reserve(app::AppState& state) {
  const std::chrono::year_month_day today{local_today()};
  // Keeps today's year and month and sets the day to 1. On the 17th the limit is the 1st of the
  // same month, which keeps the unfinished month out of the reserve.
  const time::CalendarDay month_start{today.year() / today.month() / std::chrono::day{1}};
  auto outflows =
      with_error_text(list_paid_dds_expenses_before(*state.db, application_seller, time::format_day(month_start)), "");
  if (!outflows) return std::unexpected(outflows.error());
  return suggest_reserve(*outflows);
}

}  // namespace quillon::cash_bridge

/*
 * Gathers everything a forecast needs, hands it to the engine and copies rows and summary into one
 * result. The chosen scenario comes first, since its settings fix the anchor and the number of
 * weeks that the payouts, the pending payments and the loan depend on. Helpers that can degrade
 * append to the result's shared warning list, so their call order is also the order of the
 * messages; helpers that cannot degrade return an error, which ends the computation. The date
 * functions at the end take the time from the active clock.
 */
#include "app/cash_bridge/forecast.h"

#include <algorithm>
#include <chrono>
#include <map>

#include <fmt/format.h>

#include "app/cash_bridge/money.h"
#include "app/cash_bridge/store/cash_bridge_recurring.h"
#include "app/cash_bridge/store/cash_bridge_scenarios.h"
#include "app/cash_bridge/wb_payout.h"
#include "app/db/storage_errors.h"
#include "app/ledger/reports/accounts_overview.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::cash_bridge {
namespace {

using db::with_error_text;
using std::chrono::days;

// The seller whose scenarios, recurring outflows, pending payments and freshness are read here.
constexpr std::int64_t application_seller = 1;
// 2.5%, used when the scenario's stored fee is below 1 bps.
constexpr std::int64_t default_fee_bps = 250;

constexpr std::string_view ledger_balance_warning = "Не удалось получить остаток из ДДС — задайте старт-остаток вручную.";
constexpr std::string_view missing_payouts_warning =
    "Выплаты ВБ не заданы — используется допущение по продажам. Нажмите «Подтянуть выплаты ВБ» для авто-подсказки "
    "из баланса.";
// Without it a forecast missing the ledger's outflows would pass, to the user and the cash-gap check, as complete.
constexpr std::string_view pending_payments_warning =
    "Не удалось получить плановые платежи из ДДС — они не учтены в прогнозе.";

// Used when no scenario is named and none is stored; never stored itself.
CashBridgeScenarioRow default_scenario() {
  CashBridgeScenarioRow scenario;
  scenario.name = "Базовый";
  // The row holds its anchor as text, so the default is formatted the same way before the settings
  // are derived from it.
  scenario.anchor_date = time::format_day(current_week_monday());
  return scenario;
}

// A named scenario that is missing is an error and never falls back to another one; the fallbacks
// apply only when no id was given.
std::expected<CashBridgeScenarioRow, std::string> choose_scenario(std::optional<std::int64_t> scenario_id,
                                                                  db::Database& database) {
  if (scenario_id) {
    auto stored = with_error_text(get_cash_bridge_scenario(database, *scenario_id), "Ошибка чтения сценария: ");
    if (!stored) return std::unexpected(stored.error());
    // The outer value says whether the read worked, the inner one whether the row exists, so the
    // two failures get different messages.
    if (!*stored) return std::unexpected(fmt::format("Сценарий {} не найден", *scenario_id));
    return std::move(**stored);
  }
  auto listed = with_error_text(list_cash_bridge_scenarios(database, application_seller), "Ошибка чтения сценариев: ");
  if (!listed) return std::unexpected(listed.error());
  // An empty list is not a failure: the forecast still runs, on the built-in scenario.
  if (listed->empty()) return default_scenario();
  return std::move(listed->front());
}

// The scenario's own figure, else the ledger's operating balance up to today. The balance at the end
// of a range does not depend on where the range starts, so the report starts at this month's first
// day: it reads one month of flows and the opening balances, not every month since 1970.
std::int64_t opening_balance(const CashBridgeScenarioRow& scenario, db::Database& database,
                             std::vector<std::string>& warnings) {
  // Presence decides, not the value: an override of 0 is a real opening balance. It also skips the
  // ledger read, so no balance warning can arise.
  if (scenario.opening_balance_override_kopecks) return *scenario.opening_balance_override_kopecks;
  auto overview = ledger::get_dds_accounts_overview(database, time::format_day(current_month_start()),
                                                    time::format_day(local_today()), "month");
  if (!overview) {
    // The opening of 0 keeps the forecast running, and the warning tells the user that this 0 is
    // not a real balance.
    warnings.emplace_back(ledger_balance_warning);
    return 0;
  }
  return kopecks_from_rub(overview->total_balance_operating);
}

// The active recurring outflows in list order, with this scenario's overrides (a later one for the
// same outflow replacing an earlier).
std::expected<std::vector<RecurringItem>, std::string> recurring_items(const CashBridgeScenarioRow& scenario,
                                                                       db::Database& database) {
  std::map<std::int64_t, RecurringOverrideDto> overrides;
  // Overrides that do not read count as an empty list, so the rows then apply as stored.
  for (auto& item : read_recurring_overrides(scenario.recurring_overrides_json).value_or(std::vector<RecurringOverrideDto>{})) {
    overrides.insert_or_assign(item.recurring_id, item);
  }
  auto rows = with_error_text(list_cash_bridge_recurring(database, application_seller), "Ошибка чтения регулярных: ");
  if (!rows) return std::unexpected(rows.error());
  std::vector<RecurringItem> items;
  for (const auto& row : *rows) {
    const auto found = overrides.find(row.id);
    const RecurringOverrideDto* override = found == overrides.end() ? nullptr : &found->second;
    // Each override field is optional by itself. An override that sets only an amount keeps the
    // row's own active flag, and one that sets only the flag keeps the row's amount. An override
    // can also switch on a row that is stored as inactive.
    const bool active = override && override->active ? *override->active : row.active;
    if (!active) continue;
    const std::int64_t amount = override && override->amount_kopecks ? *override->amount_kopecks : row.amount_kopecks;
    // Label, cadence and expense class come from the row; overrides do not reach them.
    items.push_back({row.label, read_cadence(row.cadence, row.day_of_month, row.weeks_per_month), amount,
                     read_expense_class(row.expense_class)});
  }
  return items;
}

// The document's payouts, else the sales assumption for every week; then the stress on assumed ones.
std::vector<WbWeekPayout> payouts(const CashBridgeScenarioRow& scenario, const PayoutSettings& settings,
                                  std::optional<double> stress_pct, std::vector<std::string>& warnings) {
  std::vector<WbWeekPayout> payouts = read_wb_payouts(scenario.wb_payouts_json).value_or(std::vector<WbWeekPayout>{});
  // The assumption fills in only when there are no payouts at all. If the document names weeks 1
  // and 2 of 8, weeks 3 to 8 stay without an entry and the engine counts them as 0.
  if (payouts.empty()) {
    warnings.emplace_back(missing_payouts_warning);
    for (std::int64_t week = 1; week <= settings.weeks; ++week) {
      // The source text is more than a label: the stress below and the engine's line title both
      // test for exactly "assumption".
      payouts.push_back({static_cast<std::uint32_t>(week), settings.weekly_assumption_kopecks, "assumption"});
    }
  }
  if (stress_pct && *stress_pct > 0) {
    // A stress of 30 gives factor 0.7, turning 100000 into 70000. Above 100 the factor is held at
    // 0, so a payout cannot change sign.
    const double factor = std::max(1.0 - *stress_pct / 100.0, 0.0);
    for (auto& payout : payouts) {
      // Chosen by source, so assumed entries stored in the document are lowered too, while payouts
      // from other sources keep their amount.
      if (payout.source == "assumption") payout.amount_kopecks = round_to_int64(static_cast<double>(payout.amount_kopecks) * factor);
    }
  }
  return payouts;
}

// The loan when its document reads and it has a debt, rate and regular payment held at 0 or more.
std::optional<LoanDto> scenario_loan(const CashBridgeScenarioRow& scenario) {
  auto loan = read_loan(scenario.loan_json);
  // Without a usable loan the result has no schedule, and its early repayments do not become
  // outflows either.
  if (!loan || loan->debt_start_kopecks < 1) return std::nullopt;
  loan->weekly_rate_bps = std::max<std::int64_t>(loan->weekly_rate_bps, 0);
  loan->regular_payment_kopecks = std::max<std::int64_t>(loan->regular_payment_kopecks, 0);
  return loan;
}

// The scenario's own outflows, the ledger's pending payments in the window, then early loan repayments.
std::vector<PlannedItem> planned_items(const CashBridgeScenarioRow& scenario, const PayoutSettings& settings,
                                       const std::optional<LoanDto>& loan, db::Database& database,
                                       std::vector<std::string>& warnings) {
  std::vector<PlannedItem> items;
  for (const auto& outflow : read_planned_outflows(scenario.planned_outflows_json).value_or(std::vector<PlannedOutflowDto>{})) {
    // An outflow whose date does not read is left out, since the engine could not place it in a
    // week.
    if (auto due = parse_date_prefix(outflow.due_date)) {
      items.push_back({outflow.label, outflow.amount_kopecks, *due, outflow.is_shock});
    }
  }
  // This is the day after the last forecast day: 4 weeks from a Monday the 1st end on Sunday the
  // 28th, and the window ends on the 29th. A payment dated on that day would fall into no week and
  // be dropped by the engine.
  const auto window_end = settings.anchor + days{7 * settings.weeks};
  auto pending = list_planned_dds_payments(database, application_seller, time::format_day(settings.anchor),
                                           time::format_day(window_end));
  if (!pending) warnings.emplace_back(pending_payments_warning);
  // A failed read becomes an empty list after its warning, so the scenario's own outflows and the
  // loan repayments still count.
  for (const auto& payment : pending.value_or(std::vector<PlannedDdsPaymentRow>{})) {
    if (auto expected = parse_date_prefix(payment.expected_date)) {
      items.push_back({payment.label, payment.amount_kopecks, *expected, false});
    }
  }
  if (!loan) return items;
  for (const auto& extra : loan->extra_payments) {
    // Week numbers start at 1 and run to the horizon; a repayment outside that range has no
    // forecast week to belong to.
    if (extra.amount_kopecks == 0 || extra.week_index < 1 || extra.week_index > settings.weeks) continue;
    // The engine places planned items by date, so the week number is turned into that week's first
    // day: week 3 becomes the anchor plus 14 days.
    items.push_back({"Досрочное гашение кредита", extra.amount_kopecks,
                     settings.anchor + days{7 * (static_cast<std::int64_t>(extra.week_index) - 1)}, false});
  }
  return items;
}

std::vector<WeekAmountDto> early_withdrawals(const CashBridgeScenarioRow& scenario) {
  auto withdrawals = read_week_amounts(scenario.accelerated_withdrawals_json).value_or(std::vector<WeekAmountDto>{});
  // Several entries for one week may remain; the engine adds them up before taking the fee.
  std::erase_if(withdrawals, [](const WeekAmountDto& item) { return item.amount_kopecks == 0; });
  return withdrawals;
}

}  // namespace

std::expected<CashBridgeResult, std::string> compute_cash_bridge(std::optional<std::int64_t> scenario_id,
                                                                 std::optional<double> stress_pct,
                                                                 app::AppState& state) {
  db::Database& database = *state.db;
  auto chosen = choose_scenario(scenario_id, database);
  if (!chosen) return std::unexpected(chosen.error());
  // Refers into `chosen`, which therefore must not be moved from before the last use below.
  const CashBridgeScenarioRow& scenario = *chosen;
  const PayoutSettings settings = payout_settings(scenario);

  CashBridgeResult result;
  result.scenario_id = scenario.id;
  result.scenario_name = scenario.name;
  result.anchor_date = time::format_day(settings.anchor);
  result.horizon_weeks = static_cast<std::uint32_t>(settings.weeks);
  // Runs before the payouts and planned items, so a balance warning precedes theirs.
  result.opening_balance_kopecks = opening_balance(scenario, database, result.warnings);
  auto recurring = recurring_items(scenario, database);
  if (!recurring) return std::unexpected(recurring.error());
  // Stored in the result after stress and then copied to the input, so the reported payouts are
  // the ones the engine used.
  result.wb_payouts = payouts(scenario, settings, stress_pct, result.warnings);
  // Prepared once, because both the planned outflows and the schedule at the end use it.
  const std::optional<LoanDto> loan = scenario_loan(scenario);

  CashBridgeInput input;
  input.wb_payouts = result.wb_payouts;
  input.recurring_items = std::move(*recurring);
  input.planned_items = planned_items(scenario, settings, loan, database, result.warnings);
  input.accelerated_withdrawals = early_withdrawals(scenario);
  input.opening_kopecks = result.opening_balance_kopecks;
  input.buffer_kopecks = scenario.buffer_kopecks;
  input.reserve_kopecks = scenario.reserve_kopecks;
  input.personal_goal_kopecks = scenario.personal_goal_kopecks;
  // A stored fee of 0 or less means the default, so a scenario cannot switch the fee off this way.
  input.accelerated_fee_bps = scenario.accelerated_fee_bps >= 1 ? scenario.accelerated_fee_bps : default_fee_bps;
  input.anchor_date = settings.anchor;
  input.horizon_weeks = result.horizon_weeks;

  result.buffer_kopecks = scenario.buffer_kopecks;
  result.reserve_kopecks = scenario.reserve_kopecks;
  // The cushion and the goal repeat the engine's own sums. They must stay the same formulas, or
  // the summary's weeks would disagree with the bands and surpluses of the rows.
  result.cushion_kopecks = saturating_add(scenario.buffer_kopecks, scenario.reserve_kopecks);
  result.personal_goal_kopecks = scenario.personal_goal_kopecks;
  result.goal_kopecks = saturating_add(result.cushion_kopecks, scenario.personal_goal_kopecks);
  result.weeks = forecast_cash_bridge_weeks(input);
  CashBridgeSummary summary =
      summarize_cash_bridge_weeks(result.weeks, result.buffer_kopecks, result.cushion_kopecks, result.goal_kopecks);
  result.first_below_buffer_week = summary.first_below_buffer_week;
  result.first_below_cushion_week = summary.first_below_cushion_week;
  result.peak_weeks = std::move(summary.peak_weeks);
  result.min_closing_kopecks = summary.min_closing_kopecks;
  result.min_closing_week = summary.min_closing_week;
  result.goal_reached_week = summary.goal_reached_week;
  if (loan) {
    // The schedule runs over the same number of weeks as the forecast, so week numbers match, but
    // it feeds nothing back into the balances.
    result.loan = loan_schedule(loan->debt_start_kopecks, loan->weekly_rate_bps, loan->regular_payment_kopecks,
                                loan->extra_payments, result.horizon_weeks);
  }
  result.data_freshness = read_data_freshness(database, application_seller);
  return result;
}

time::CalendarDay local_today() {
  // The instant and the offset come from a single clock reading, so they belong together even
  // around midnight or an offset change.
  const time::Now now = time::active_clock().now();
  return time::day_of(now.utc, now.local_offset);
}

time::CalendarDay current_month_start() {
  const std::chrono::year_month_day today{local_today()};
  return time::CalendarDay{today.year() / today.month() / 1};
}

time::CalendarDay current_week_monday() {
  const time::CalendarDay today = local_today();
  // The weekday difference is taken modulo 7 and lies between 0 and 6 days: 0 on Monday, 2 on
  // Wednesday, 6 on Sunday. The result is therefore never in the future.
  return today - (std::chrono::weekday(today) - std::chrono::Monday);
}

std::optional<time::CalendarDay> parse_date_prefix(std::string_view text) {
  // `substr` shortens the length for a shorter text instead of throwing, so an empty or cut-off
  // date reaches the parser. "2025-05-06T10:00" is read as "2025-05-06".
  auto day = time::parse_day(text.substr(0, 10));
  if (!day) return std::nullopt;
  return *day;
}

std::string local_time_stamp() {
  const time::Now now = time::active_clock().now();
  return time::format_rfc3339_local(now.utc, now.local_offset);
}

}  // namespace quillon::cash_bridge

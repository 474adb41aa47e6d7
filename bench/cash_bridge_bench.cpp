// The cash bridge over a generated ledger of 100 000 expense rows in three years, paid to 300
// counterparties (about 330 payments each, 5 % of them pending): recurring-outflow detection over
// the whole ledger, and the forecast of a 26-week scenario with 200 recurring outflows and 500
// planned ones. Detection reports rows per second and `x_bare_sql`, its time over that of its
// ledger read stepped without reading a column; the forecast reports its milliseconds (the goal is
// at most 50) and `x_reads`, its time over that of the storage reads it makes (scenario, recurring
// list, pending payments, the ledger balance from this month's account overview, freshness),
// measured in the same run.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/cash_bridge/commands.h"
#include "app/cash_bridge/forecast.h"
#include "app/cash_bridge/store/cash_bridge_ledger_reads.h"
#include "app/cash_bridge/store/cash_bridge_recurring.h"
#include "app/cash_bridge/store/cash_bridge_scenarios.h"
#include "app/ledger/reports/accounts_overview.h"
#include "bench/support/generated_ledger.h"
#include "bench/support/timing.h"
#include "core/sqlite/transaction.h"
#include "core/time/calendar_day.h"

namespace quillon::cash_bridge {
namespace {

constexpr std::int64_t ledger_rows = 100'000;
constexpr std::int64_t groups = 300;
constexpr int ledger_days = 1095;
constexpr std::string_view anchor = "2025-06-02";

// The days group `group` pays on: a third weekly, a third monthly on a day of its own, the rest
// (most rows) on irregular days, so that every row of the ledger is one of the 300 groups.
std::vector<int> regular_days(std::int64_t group) {
  std::vector<int> days;
  if (group < 100) {
    for (int day = static_cast<int>(group % 7); day < ledger_days; day += 7) days.push_back(day);
  } else {
    for (int month = 0; month < 36; ++month) days.push_back(month * ledger_days / 36 + static_cast<int>(group % 28));
  }
  return days;
}

std::vector<int> payment_days(std::int64_t group) {
  if (group < 200) return regular_days(group);
  static const std::int64_t irregular_rows = [] {
    std::int64_t rows = ledger_rows;
    for (std::int64_t regular = 0; regular < 200; ++regular) rows -= static_cast<std::int64_t>(regular_days(regular).size());
    return rows;
  }();
  const std::int64_t count = irregular_rows / 100 + (group - 200 < irregular_rows % 100 ? 1 : 0);
  std::vector<int> days;
  for (std::int64_t k = 0; k < count; ++k) days.push_back(static_cast<int>((k * 7919 + group * 31) % ledger_days));
  return days;
}

// Rows in date order, as a ledger fills; without a category, so that each group is its counterparty.
std::expected<void, sqlite::Error> add_expenses(sqlite::Connection& connection) {
  std::vector<std::pair<int, std::int64_t>> payments;  // day offset, group
  for (std::int64_t group = 0; group < groups; ++group) {
    for (const int offset : payment_days(group)) payments.emplace_back(offset, group);
  }
  std::ranges::sort(payments);
  auto transaction = sqlite::Transaction::begin_deferred(connection);
  if (!transaction) return std::unexpected(transaction.error());
  auto insert = connection.prepare(
      "INSERT INTO dds_transactions (date, direction, amount, account_id, counterparty_id, description, "
      "payment_status, expected_date) VALUES (?1, 'expense', ?2, 1, ?3, ?4, ?5, ?6)");
  if (!insert) return std::unexpected(insert.error());
  const time::CalendarDay first = time::parse_day("2023-01-01").value_or(time::CalendarDay{});
  std::int64_t row = 0;
  for (const auto& [offset, group] : payments) {
    const auto day = first + std::chrono::days{offset};
    const bool pending = ++row % 20 == 0;
    std::optional<std::string> expected;
    if (pending) expected = time::format_day(day + std::chrono::days{14});
    const double amount = static_cast<double>(1000 + group * 37 + row % 7) + 0.5;
    if (auto bound = insert->bind({time::format_day(day), amount, group + 1, fmt::format("Оплата по договору {}", group),
                                   pending ? "pending" : "paid", expected});
        !bound) {
      return std::unexpected(bound.error());
    }
    if (auto ran = insert->run(); !ran) return std::unexpected(ran.error());
  }
  return transaction->commit();
}

// 200 recurring outflows of the three cadences and one scenario of 26 weeks with 500 planned outflows.
std::expected<void, sqlite::Error> add_plan(db::Database& database) {
  for (int i = 0; i < 200; ++i) {
    CashBridgeRecurringRow row;
    row.label = fmt::format("Регулярный платёж {}", i);
    row.amount_kopecks = 10'000 + i * 113;
    row.cadence = i % 3 == 0 ? "weekly" : i % 3 == 1 ? "monthly_on_day" : "monthly_spread";
    row.day_of_month = i % 28 + 1;
    row.expense_class = i % 2 == 0 ? "fixed" : "discretionary";
    if (auto saved = save_cash_bridge_recurring(database, row); !saved) return std::unexpected(saved.error());
  }
  const time::CalendarDay start = time::parse_day(anchor).value_or(time::CalendarDay{});
  std::string planned = "[";
  for (int i = 0; i < 500; ++i) {
    planned += fmt::format(R"({}{{"label":"Закупка {}","amount_kopecks":{},"due_date":"{}","is_shock":{}}})",
                           i == 0 ? "" : ",", i, 50'000 + i, time::format_day(start + std::chrono::days{i % 182}),
                           i % 10 == 0);
  }
  std::string payouts = "[";
  for (int week = 1; week <= 26; ++week) {
    payouts += fmt::format(R"({}{{"week_index":{},"amount_kopecks":{},"source":"{}"}})", week == 1 ? "" : ",", week,
                           2'000'000 + week, week % 2 == 0 ? "accrued" : "assumption");
  }
  CashBridgeScenarioRow scenario;
  scenario.name = "Полгода";
  scenario.horizon_weeks = 26;
  scenario.anchor_date = std::string(anchor);
  scenario.buffer_kopecks = 500'000;
  scenario.reserve_kopecks = 200'000;
  scenario.planned_outflows_json = planned + "]";
  scenario.wb_payouts_json = payouts + "]";
  scenario.accelerated_withdrawals_json = R"([{"week_index":3,"amount_kopecks":100000}])";
  scenario.created_at = scenario.updated_at = "2025-06-01T10:00:00+03:00";
  auto saved = upsert_cash_bridge_scenario(database, scenario);
  if (!saved) return std::unexpected(saved.error());
  return {};
}

struct BenchVault {
  BenchVault() {
    db::Database* database = ledger.database();
    if (!database) {
      error = ledger.error();
      return;
    }
    auto filled = database->with_connection(add_expenses);
    if (filled) filled = add_plan(*database);
    if (!filled) {
      error = filled.error().message;
      return;
    }
    state = std::make_shared<app::AppState>();
    state->db = std::shared_ptr<db::Database>(database, [](db::Database*) {});  // the ledger owns it
  }

  bench::GeneratedLedger ledger{bench::LedgerShape{.transactions = 0, .counterparties = groups}};
  std::shared_ptr<app::AppState> state;
  std::string error;
};

BenchVault& vault() {
  static BenchVault made;
  return made;
}

// Times the benchmark's loop over `measured`, then `baseline` as often; answers the ratio.
template <class Measured, class Baseline>
double time_against(benchmark::State& state, Measured&& measured, Baseline&& baseline) {
  const bench::LoopTimes times = bench::time_loop_against(state, measured, baseline);
  state.counters["ms"] = times.seconds * 1e3;
  state.counters["baseline_ms"] = times.baseline_seconds * 1e3;
  return times.ratio();
}

void BM_DetectRecurringOver100000Expenses(benchmark::State& state) {
  if (!vault().state) return state.SkipWithError(vault().error.c_str());
  app::AppState& app_state = *vault().state;
  std::size_t candidates = 0;
  state.counters["x_bare_sql"] = time_against(
      state,
      [&] {
        auto detected = detect_recurring_now(app_state);
        if (!detected) return state.SkipWithError(detected.error().c_str());
        candidates = detected->size();
      },
      [&] {
        (void)app_state.db->with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
          auto statement = connection.prepare(
              "SELECT t.date, t.amount, t.direction, COALESCE(c.name, ''), COALESCE(p.name, ''), "
              "COALESCE(t.description, '') FROM dds_transactions t LEFT JOIN dds_categories c ON c.id = t.category_id "
              "LEFT JOIN dds_counterparties p ON p.id = t.counterparty_id WHERE t.seller_id = ?1");
          if (!statement) return std::unexpected(statement.error());
          if (auto bound = statement->bind({1}); !bound) return bound;
          return statement->run();
        });
      });
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(ledger_rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK(BM_DetectRecurringOver100000Expenses)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ForecastOf26WeeksWith200RecurringAnd500Planned(benchmark::State& state) {
  if (!vault().state) return state.SkipWithError(vault().error.c_str());
  app::AppState& app_state = *vault().state;
  db::Database& database = *app_state.db;
  std::size_t lines = 0;
  state.counters["x_reads"] = time_against(
      state,
      [&] {
        auto forecast = compute_cash_bridge(std::nullopt, std::nullopt, app_state);
        if (!forecast) return state.SkipWithError(forecast.error().c_str());
        lines = 0;
        for (const auto& week : forecast->weeks) lines += week.by_line.size();
        benchmark::DoNotOptimize(forecast);
      },
      [&] {
        benchmark::DoNotOptimize(list_cash_bridge_scenarios(database, 1));
        benchmark::DoNotOptimize(list_cash_bridge_recurring(database, 1));
        benchmark::DoNotOptimize(ledger::get_dds_accounts_overview(database, time::format_day(current_month_start()),
                                                                   time::format_day(local_today()), "month"));
        benchmark::DoNotOptimize(list_planned_dds_payments(database, 1, std::string(anchor), "2025-12-01"));
        benchmark::DoNotOptimize(read_data_freshness(database, 1));
      });
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ForecastOf26WeeksWith200RecurringAnd500Planned)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace quillon::cash_bridge

BENCHMARK_MAIN();

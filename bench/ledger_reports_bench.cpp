// The ledger's four reports over a generated ledger of 100 000 transactions in two years
// (bench/support): the overview of one year by week and by month, the open amounts (about 5 000
// open rows), the account cards of one year by month and from 1970-01-01 (the forecast's call),
// and the profit and loss of one year by month. Each reports `x_bare_sql`, its time over that of
// the bare SQL it runs (the same statements stepped without reading a column), measured in the
// same run, and the size of its JSON answer.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/ledger/reports/accounts_overview.h"
#include "app/ledger/reports/open_amounts.h"
#include "app/ledger/reports/overview.h"
#include "app/ledger/reports/period_grouping.h"
#include "app/ledger/reports/pnl.h"
#include "bench/support/generated_ledger.h"
#include "core/json/json.h"

namespace quillon::ledger {
namespace {

// Generated on the first call and shared by all the benchmarks in the process. run_against_bare
// makes that call before it reads the clock, so generation stays out of the ratio.
bench::GeneratedLedger& ledger() {
  static bench::GeneratedLedger generated;
  return generated;
}

// Dates are compared as text, which follows the calendar because year, month and day have fixed
// widths. Both ends belong to the range.
constexpr std::string_view year_from = "2024-01-01";
constexpr std::string_view year_to = "2024-12-31";
// Uses the numbered parameters ?1 and ?2, so a statement that embeds it must bind the start date
// first and the end date second.
constexpr std::string_view paid_range = "date >= ?1 AND date <= ?2 AND payment_status = 'paid'";
// The effect of one transfer on the sum over all accounts. A transfer of 500 with both accounts
// set gives 500 - 500 = 0; with only to_account_id it gives 500, and with only account_id it gives
// -500.
constexpr std::string_view transfer_net =
    "(CASE WHEN to_account_id IS NOT NULL THEN amount ELSE 0 END - CASE WHEN account_id IS NOT NULL THEN amount "
    "ELSE 0 END)";

// The parameters are bound by position, so params[0] is ?1. An empty list is for a statement
// without parameters.
struct BareStatement {
  std::string sql;
  std::vector<std::string> params;
};

// Every statement stepped to its end under one lock, no column read.
void step_bare(db::Database& database, const std::vector<BareStatement>& statements) {
  (void)database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    // The statements run in list order, and the first failure ends the run; the caller discards
    // the error.
    for (const auto& [sql, texts] : statements) {
      auto statement = connection.prepare(sql);
      if (!statement) return std::unexpected(statement.error());
      // The texts belong to `statements`, which outlives the run of each statement.
      const std::vector<sqlite::Param> params(texts.begin(), texts.end());
      if (auto bound = statement->bind(std::span<const sqlite::Param>(params)); !bound) return bound;
      if (auto ran = statement->run(); !ran) return ran;
    }
    return {};
  });
}

// The ten statements behind one overview. `group_by` changes only the fifth, the sums per period;
// the others give the same result by week and by month.
std::vector<BareStatement> overview_statements(std::string_view group_by) {
  // The preceding period is as long as the year and ends the day before it. 2024 has 366 days, so
  // 366 days back from 2023-12-31, both ends counted, begin on 2022-12-31. These are literals and
  // must be changed together with year_from and year_to.
  const std::string from(year_from), to(year_to), prev_from = "2022-12-31", prev_to = "2023-12-31";
  // SUM over no rows is NULL in SQL, hence the COALESCE to 0.
  const std::string sums = fmt::format(
      "SELECT COALESCE(SUM(CASE WHEN direction='income' THEN amount ELSE 0 END), 0), COALESCE(SUM(CASE WHEN "
      "direction='expense' THEN amount ELSE 0 END), 0) FROM dds_transactions WHERE {}",
      paid_range);
  // Has no lower bound: it adds up every paid row to the given day. Bound to `to` it is the
  // closing balance, and bound to `prev_to` the balance just before the year begins.
  const std::string balance = fmt::format(
      "SELECT COALESCE(SUM(CASE WHEN direction='income' THEN amount WHEN direction='expense' THEN -amount WHEN "
      "direction='transfer' THEN {} ELSE 0 END), 0) FROM dds_transactions WHERE date <= ?1 AND payment_status = 'paid'",
      transfer_net);
  // The direction is ?1 here, so the dates move to ?2 and ?3 and `paid_range` cannot be reused.
  // The LEFT JOIN keeps rows without a category, and category_id settles the order of equal
  // amounts.
  const std::string categories =
      "SELECT t.category_id, c.name, SUM(t.amount) AS amt FROM dds_transactions t LEFT JOIN dds_categories c ON "
      "c.id = t.category_id WHERE t.direction = ?1 AND t.date >= ?2 AND t.date <= ?3 AND t.payment_status = 'paid' "
      "GROUP BY t.category_id, c.name ORDER BY amt DESC, t.category_id";
  // Counts counterparties, with each row that has none counting as its own. Two rows of
  // counterparty 4 and one row with id 9 and no counterparty give 4, 4 and -9, so 2. The minus
  // sign keeps row ids apart from counterparty ids as long as both are positive.
  const std::string open = "SELECT COALESCE(SUM(amount), 0), COUNT(DISTINCT COALESCE(counterparty_id, -id)) FROM "
                           "dds_transactions WHERE direction = ?1 AND payment_status IN ('pending', 'planned')";
  return {
      {sums, {from, to}},
      {sums, {prev_from, prev_to}},
      {balance, {to}},
      {balance, {prev_to}},
      {fmt::format("SELECT {} AS b, COALESCE(SUM(CASE WHEN direction='income' THEN amount ELSE 0 END), 0), "
                   "COALESCE(SUM(CASE WHEN direction='expense' THEN amount ELSE 0 END), 0), COALESCE(SUM(CASE WHEN "
                   "direction='transfer' THEN {} ELSE 0 END), 0) FROM dds_transactions WHERE {} GROUP BY b ORDER BY b",
                   dds_period_expr(group_by), transfer_net, paid_range),
       {from, to}},
      {categories, {"expense", from, to}},
      {categories, {"income", from, to}},
      {"SELECT t.counterparty_id, cp.name, SUM(t.amount) AS total, COALESCE(SUM(CASE WHEN t.direction='income' THEN "
       "t.amount ELSE 0 END), 0), COALESCE(SUM(CASE WHEN t.direction='expense' THEN t.amount ELSE 0 END), 0) FROM "
       "dds_transactions t LEFT JOIN dds_counterparties cp ON cp.id = t.counterparty_id WHERE t.date >= ?1 AND "
       "t.date <= ?2 AND t.payment_status = 'paid' AND t.counterparty_id IS NOT NULL GROUP BY t.counterparty_id, "
       "cp.name ORDER BY total DESC, t.counterparty_id LIMIT 5",
       {from, to}},
      {open, {"income"}},
      {open, {"expense"}},
  };
}

// One statement without a date filter. Rows without an expected date are sorted by their own date,
// and the id settles ties.
std::vector<BareStatement> open_amount_statements() {
  return {{"SELECT t.id, t.date, t.expected_date, t.amount, t.description, t.account_id, a.name, t.counterparty_id, "
           "cp.name, cp.inn, t.direction, t.payment_status, t.doc_number FROM dds_transactions t LEFT JOIN "
           "dds_accounts a ON a.id = t.account_id LEFT JOIN dds_counterparties cp ON cp.id = t.counterparty_id "
           "WHERE t.payment_status IN ('pending', 'planned') ORDER BY COALESCE(t.expected_date, t.date), t.id",
           {}}};
}

// The report's statements: the accounts, the periods, the flows out of and into accounts, and one
// pass over the paid rows before the range for every account's opening balance.
std::vector<BareStatement> account_statements(std::string_view from, std::string_view to) {
  // Fixed to months, as is the report call in BM_AccountCards; the two must change together for
  // the ratio to compare like with like.
  const std::string expr(dds_period_expr("month"));
  const std::vector<std::string> range = {std::string(from), std::string(to)};
  // The last statement takes rows strictly before `from`, so a row dated on `from` counts in its
  // period and not in the opening balance. A transfer of 300 from account 1 to account 2 yields
  // both sides in one row: 1, -300, 2, 300. The unary plus in `+date` keeps SQLite from using an
  // index on that column for the comparison.
  return {
      {"SELECT id, name, acc_type, account_num, bank_bic, is_active FROM dds_accounts ORDER BY sort_order, name", {}},
      {fmt::format("SELECT DISTINCT {} AS p FROM dds_transactions WHERE {} ORDER BY p", expr, paid_range), range},
      {fmt::format("SELECT account_id, {} AS period, SUM(CASE WHEN direction='income' THEN amount ELSE 0 END), "
                   "SUM(CASE WHEN direction='expense' THEN amount ELSE 0 END), SUM(CASE WHEN direction='transfer' "
                   "THEN amount ELSE 0 END) FROM dds_transactions WHERE {} AND account_id IS NOT NULL GROUP BY "
                   "account_id, period",
                   expr, paid_range),
       range},
      {fmt::format("SELECT to_account_id, {} AS period, SUM(amount) FROM dds_transactions WHERE {} AND to_account_id "
                   "IS NOT NULL AND direction = 'transfer' GROUP BY to_account_id, period",
                   expr, paid_range),
       range},
      {"SELECT account_id, CASE WHEN direction='income' THEN amount WHEN direction='expense' THEN -amount WHEN "
       "direction='transfer' THEN -amount ELSE 0 END, to_account_id, CASE WHEN direction='transfer' THEN amount END "
       "FROM dds_transactions WHERE +date < ?1 AND payment_status = 'paid'",
       {std::string(from)}},
  };
}

// Transfers are left out by the direction list. Direction is also part of the grouping, so income
// and expense under the same category, or under none, stay separate sums.
std::vector<BareStatement> pnl_statements() {
  const std::string expr(dds_period_expr("month")), from(year_from), to(year_to);
  return {
      {fmt::format("SELECT DISTINCT {} AS p FROM dds_transactions WHERE {} ORDER BY p", expr, paid_range), {from, to}},
      {fmt::format("SELECT t.category_id, c.name, c.pnl_group, t.direction, {} AS period, SUM(t.amount) FROM "
                   "dds_transactions t LEFT JOIN dds_categories c ON c.id = t.category_id WHERE t.date >= ?1 AND "
                   "t.date <= ?2 AND t.payment_status = 'paid' AND t.direction IN ('income', 'expense', 'tax') "
                   "GROUP BY t.category_id, c.name, c.pnl_group, t.direction, period",
                   expr),
       {from, to}},
  };
}

// Runs the benchmark's loop over `report` (whose answer is written as JSON), then times the bare
// statements as often and reports the ratio.
template <class Report>
void run_against_bare(benchmark::State& state, Report&& report, const std::vector<BareStatement>& bare) {
  // Checked before the loop, so a ledger that could not be generated is reported as the
  // benchmark's error instead of being dereferenced.
  db::Database* database = ledger().database();
  if (!database) return state.SkipWithError(ledger().error().c_str());
  std::size_t written = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto answer = report(*database);
    // After SkipWithError the loop must be left at once, which this return does; no ratio is
    // reported for a failed run.
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    auto text = json::write(*answer);
    // Keeps the size of the last answer only; a failed write counts as 0.
    written = text ? text->size() : 0;
    benchmark::DoNotOptimize(text);
  }
  const auto middle = std::chrono::steady_clock::now();
  // After the loop iterations() is the number of rounds done, so both sides run equally often and
  // their total times can be divided directly. The statement texts were built by the caller,
  // outside both timings.
  for (std::int64_t i = 0; i < state.iterations(); ++i) step_bare(*database, bare);
  const auto end = std::chrono::steady_clock::now();
  // The conversion to double makes this a floating-point division: 290 ms against 100 ms gives
  // 2.9, where dividing the clock's integer durations would give 2.
  state.counters["x_bare_sql"] = std::chrono::duration<double>(middle - start) / (end - middle);
  state.counters["json_kb"] = static_cast<double>(written) / 1e3;
}

// The same `group_by` goes to the report and to its bare statements, so both sides group by the
// same periods.
void BM_OverviewOfAYear(benchmark::State& state, std::string_view group_by) {
  run_against_bare(
      state, [&](db::Database& database) { return get_dds_overview(database, year_from, year_to, group_by); },
      overview_statements(group_by));
}
BENCHMARK_CAPTURE(BM_OverviewOfAYear, by_week, "week")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_OverviewOfAYear, by_month, "month")->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OpenAmounts(benchmark::State& state) {
  // The date goes to the report only; the bare statement reads the open rows whatever their date.
  run_against_bare(
      state, [](db::Database& database) { return get_dds_open_amounts(database, "2024-06-30"); },
      open_amount_statements());
}
BENCHMARK(BM_OpenAmounts)->Unit(benchmark::kMillisecond)->Iterations(10);

// Only the start varies between the two captures; the end stays at year_to. An earlier start moves
// rows from the opening-balance pass into the statements grouped by period.
void BM_AccountCards(benchmark::State& state, std::string_view from) {
  run_against_bare(
      state, [&](db::Database& database) { return get_dds_accounts_overview(database, from, year_to, "month"); },
      account_statements(from, year_to));
}
BENCHMARK_CAPTURE(BM_AccountCards, of_a_year, year_from)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_AccountCards, since_1970_for_the_forecast, std::string_view("1970-01-01"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Both lambdas and statements take the year from the same constants, so moving the year needs no
// change here.
void BM_ProfitAndLossOfAYear(benchmark::State& state) {
  run_against_bare(
      state, [](db::Database& database) { return get_dds_pnl(database, year_from, year_to, "month"); },
      pnl_statements());
}
BENCHMARK(BM_ProfitAndLossOfAYear)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace quillon::ledger

BENCHMARK_MAIN();

/*
 * Computes the figures of a cash-flow overview by running ten small aggregate statements one after
 * another and deriving the rest in memory. The comparison range is worked out from the dates
 * alone, before anything is read. fill_overview then runs the statements in turn, stops at the
 * first error, and only after the last success derives the net figures, the running series and the
 * sparklines. The balance before the range is used twice, as a figure of its own and as the
 * opening of the series. Since the whole reading may be repeated, every attempt starts from a
 * fresh copy of the blank overview.
 */
#include "app/ledger/reports/overview.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/db/read_in_holds.h"
#include "app/ledger/reports/period_grouping.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "core/time/calendar_day.h"

namespace quillon::ledger {
namespace {

using namespace json::fields;
using sqlite::Connection;
using sqlite::Error;

// The signed amount of a transfer row: + into a named receiving account, − out of a named paying one.
constexpr std::string_view transfer_net =
    "(CASE WHEN to_account_id IS NOT NULL THEN amount ELSE 0 END - CASE WHEN account_id IS NOT NULL THEN amount ELSE 0 "
    "END)";

// Categories from the ninth on are summed into one remainder row; counterparties from the sixth on
// are not read at all.
constexpr std::size_t named_shares = 8;
constexpr std::size_t listed_counterparties = 5;

struct IncomeExpense {
  double income = 0.0;
  double expense = 0.0;

  // The statement in sum_dds_income_expense gives its columns no names, so the fields must keep
  // the order of the columns.
  static const json::RecordTable& json_table() {
    static const json::RecordTable table{"IncomeExpense", {
        field<&IncomeExpense::income>("income"),
        field<&IncomeExpense::expense>("expense"),
    }};
    return table;
  }
};

// One category's paid sum. Both optionals are empty for the rows without a category, which form a
// group of their own.
struct CategoryAmount {
  std::optional<std::int64_t> category_id;
  std::optional<std::string> name;
  double amt = 0.0;

  static const json::RecordTable& json_table() {
    static const json::RecordTable table{"CategoryAmount", {
        field<&CategoryAmount::category_id>("category_id", optional),
        field<&CategoryAmount::name>("name", optional),
        field<&CategoryAmount::amt>("amt"),
    }};
    return table;
  }
};

// `total` sums rows of every direction, so it can exceed `inc` + `exp`: income 100, expense 30 and
// tax 20 give a total of 150.
struct CounterpartyTotal {
  std::optional<std::int64_t> counterparty_id;
  std::optional<std::string> name;
  double total = 0.0;
  double inc = 0.0;
  double exp = 0.0;

  static const json::RecordTable& json_table() {
    static const json::RecordTable table{"CounterpartyTotal", {
        field<&CounterpartyTotal::counterparty_id>("counterparty_id", optional),
        field<&CounterpartyTotal::name>("name", optional),
        field<&CounterpartyTotal::total>("total"),
        field<&CounterpartyTotal::inc>("inc"),
        field<&CounterpartyTotal::exp>("exp"),
    }};
    return table;
  }
};

// One period's flows, with `b` as its label. `tr_net` is kept apart from income and expense
// because it changes only the balance.
struct PeriodFlow {
  std::string b;
  double inc = 0.0;
  double exp = 0.0;
  double tr_net = 0.0;

  static const json::RecordTable& json_table() {
    static const json::RecordTable table{"PeriodFlow", {
        field<&PeriodFlow::b>("b"),
        field<&PeriodFlow::inc>("inc"),
        field<&PeriodFlow::exp>("exp"),
        field<&PeriodFlow::tr_net>("tr_net"),
    }};
    return table;
  }
};

// Both texts are filled or both are empty; the statements below take an empty day as "no range".
struct DayRange {
  std::string from;
  std::string to;
};

// For 2024-03-01 to 2024-03-31, `prev_to` is 2024-02-29 and the 30 days between the two dates are
// taken off it, which gives 2024-01-30: again 31 days with both ends counted.
DayRange comparison_range(std::string_view from, std::string_view to) {
  const auto first = time::parse_day(from);
  const auto last = time::parse_day(to);
  if (!first || !last || *last < *first) return {};
  const time::CalendarDay prev_to = *first - std::chrono::days{1};
  auto prev_to_text = time::day_text(prev_to);
  auto prev_from_text = time::day_text(prev_to - (*last - *first));
  // Either text can be absent when its day cannot be written; half a range would give the previous
  // figures and the opening balance different meanings, so both are dropped.
  if (!prev_from_text || !prev_to_text) return {};
  return {std::move(*prev_from_text), std::move(*prev_to_text)};
}

// A total of 0 or less gives 0, which avoids a division by zero and shares with a reversed sign.
double percent_of(double amount, double total) { return total > 0 ? amount / total * 100 : 0.0; }

std::expected<IncomeExpense, Error> sum_dds_income_expense(Connection& connection, std::string_view from,
                                                           std::string_view to) {
  // An empty comparison range ends here, without a statement, and leaves the previous figures at
  // 0.
  if (from.empty()) return IncomeExpense{};
  return connection.query_one(
      "SELECT COALESCE(SUM(CASE WHEN direction='income' THEN amount ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN direction='expense' THEN amount ELSE 0 END), 0) FROM dds_transactions "
      "WHERE date >= ?1 AND date <= ?2 AND payment_status = 'paid'",
      {from, to}, sqlite::read_record<IncomeExpense>);
}

// Every account together at the end of `day`; 0 without a day.
std::expected<double, Error> total_balance_as_of(Connection& connection, std::string_view day) {
  if (day.empty()) return 0.0;
  // There is no lower date bound: the balance is the sum of all paid movements up to and including
  // `day`. Rows of other directions, such as "tax", add 0.
  const std::string sql = fmt::format(
      "SELECT COALESCE(SUM(CASE WHEN direction='income' THEN amount WHEN direction='expense' THEN -amount "
      "WHEN direction='transfer' THEN {} ELSE 0 END), 0) FROM dds_transactions "
      "WHERE date <= ?1 AND payment_status = 'paid'",
      transfer_net);
  return connection.query_one(sql, {day}, sqlite::first_column<double>);
}

// The eight largest categories, then the rest summed into "Прочее" when above 0.
std::expected<std::vector<DdsCategoryShareRow>, Error> sum_dds_by_category(Connection& connection,
                                                                           std::string_view direction,
                                                                           std::string_view from,
                                                                           std::string_view to) {
  // The order by amount decides which categories get a row of their own, and the id settles equal
  // amounts so that the choice does not vary between calls.
  auto rows = connection.query_rows(
      "SELECT t.category_id, c.name, SUM(t.amount) AS amt FROM dds_transactions t "
      "LEFT JOIN dds_categories c ON c.id = t.category_id WHERE t.direction = ?1 AND t.date >= ?2 AND "
      "t.date <= ?3 AND t.payment_status = 'paid' GROUP BY t.category_id, c.name ORDER BY amt DESC, t.category_id",
      {direction, from, to}, sqlite::read_record<CategoryAmount>);
  if (!rows) return std::unexpected(std::move(rows.error()));
  // The total covers the categories beyond the eighth too, so the percentages are shares of the
  // whole and not of the rows listed.
  double total = 0.0;
  for (const auto& row : *rows) total += row.amt;
  std::vector<DdsCategoryShareRow> shares;
  double rest = 0.0;
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const CategoryAmount& row = (*rows)[i];
    // With ten categories, the ones at index 8 and 9 go into the remainder. If they hold 30 and 20
    // of a total of 1000, the last row shows 50 and 5 percent.
    if (i >= named_shares) {
      rest += row.amt;
      continue;
    }
    shares.push_back({row.category_id, row.name.value_or("Без категории"), row.amt, percent_of(row.amt, total)});
  }
  if (rest > 0) shares.push_back({std::nullopt, "Прочее", rest, percent_of(rest, total)});
  return shares;
}

std::expected<std::vector<DdsCounterpartyShareRow>, Error> top_counterparties(Connection& connection,
                                                                              std::string_view from,
                                                                              std::string_view to) {
  // Ranked by the sum over all directions, with equal sums by ascending id. The limit is a
  // constant of this file, so it can be written into the statement.
  auto rows = connection.query_rows(
      fmt::format("SELECT t.counterparty_id, cp.name, SUM(t.amount) AS total, "
                  "COALESCE(SUM(CASE WHEN t.direction='income' THEN t.amount ELSE 0 END), 0) AS inc, "
                  "COALESCE(SUM(CASE WHEN t.direction='expense' THEN t.amount ELSE 0 END), 0) AS exp "
                  "FROM dds_transactions t LEFT JOIN dds_counterparties cp ON cp.id = t.counterparty_id "
                  "WHERE t.date >= ?1 AND t.date <= ?2 AND t.payment_status = 'paid' AND t.counterparty_id IS NOT "
                  "NULL GROUP BY t.counterparty_id, cp.name ORDER BY total DESC, t.counterparty_id LIMIT {}",
                  listed_counterparties),
      {from, to}, sqlite::read_record<CounterpartyTotal>);
  if (!rows) return std::unexpected(std::move(rows.error()));
  // Shares are taken of the listed counterparties only, so they describe how these at most five
  // compare with each other and not their part of all paid amounts.
  double listed = 0.0;
  for (const auto& row : *rows) listed += row.total;
  std::vector<DdsCounterpartyShareRow> shares;
  for (const auto& row : *rows) {
    shares.push_back({row.counterparty_id, row.name.value_or("—"), row.total, percent_of(row.total, listed), row.inc,
                      row.exp});
  }
  return shares;
}

// Counts the distinct parties, with each row that has no counterparty as a party of its own. The
// negated row id keeps such rows apart from positive counterparty ids: rows for counterparty 3
// twice and two unnamed rows with ids 7 and 9 give 3, -7 and -9, so the count is 3.
std::expected<DdsOpenSummary, Error> sum_open_amounts(Connection& connection, std::string_view direction) {
  return connection.query_one(
      "SELECT COALESCE(SUM(amount), 0), COUNT(DISTINCT COALESCE(counterparty_id, -id)) FROM dds_transactions "
      "WHERE direction = ?1 AND payment_status IN ('pending', 'planned')",
      {direction}, sqlite::read_record<DdsOpenSummary>);
}

// A period appears when it has a paid row of any direction, so one with only tax rows is listed
// with zeros; a period without paid rows is absent. The ascending order is needed by
// accumulate_running_balance.
std::expected<std::vector<PeriodFlow>, Error> period_flows(Connection& connection, std::string_view period_expr,
                                                          std::string_view from, std::string_view to) {
  const std::string sql = fmt::format(
      "SELECT {} AS b, COALESCE(SUM(CASE WHEN direction='income' THEN amount ELSE 0 END), 0) AS inc, "
      "COALESCE(SUM(CASE WHEN direction='expense' THEN amount ELSE 0 END), 0) AS exp, "
      "COALESCE(SUM(CASE WHEN direction='transfer' THEN {} ELSE 0 END), 0) AS tr_net "
      "FROM dds_transactions WHERE date >= ?1 AND date <= ?2 AND payment_status = 'paid' GROUP BY b ORDER BY b ASC",
      period_expr, transfer_net);
  return connection.query_rows(sql, {from, to}, sqlite::read_record<PeriodFlow>);
}

// The transfer net moves the running balance without being a column of its own.
std::vector<DdsTimeseriesRow> accumulate_running_balance(const std::vector<PeriodFlow>& periods, double opening) {
  std::vector<DdsTimeseriesRow> buckets;
  double balance = opening;
  for (const auto& period : periods) {
    // From an opening of 100, a period with income 50, expense 20 and a transfer net of -10 ends
    // at 120, and the next period starts from there.
    balance += period.inc - period.exp + period.tr_net;
    buckets.push_back({period.b, period.inc, period.exp, balance});
  }
  return buckets;
}

// Copies the series into one list per curve, so `timeseries` must be filled first. The net curve
// leaves transfers out, while the balance curve contains them.
void draw_sparklines(DdsOverview& overview) {
  for (const auto& bucket : overview.timeseries) {
    overview.sparkline_income.push_back(bucket.income);
    overview.sparkline_expense.push_back(bucket.expense);
    overview.sparkline_net.push_back(bucket.income - bucket.expense);
    overview.sparkline_balance.push_back(bucket.cumulative_balance);
  }
}

// Assigns the value of `result` to `target`, or hands back its error.
template <class T, class Target>
std::expected<void, Error> take(std::expected<T, Error> result, Target& target) {
  if (!result) return std::unexpected(std::move(result.error()));
  target = std::move(*result);
  return {};
}

// Fills the overview, each statement run through `read`, which hands it a connection under the lock.
std::expected<void, Error> fill_overview(auto&& read, std::string_view from, std::string_view to,
                                         std::string_view period_expr, DdsOverview& overview) {
  DdsOverviewKpi& kpi = overview.kpi;
  IncomeExpense current, previous;
  std::vector<PeriodFlow> periods;
  // Each call to `run` passes one statement to `read` and stores its value in `target`. Checking
  // `done` before the next call is what keeps later statements from running after an error.
  const auto run = [&](auto&& statement, auto& target) { return take(read(statement), target); };
  // These views point into `overview`, so its two comparison dates must not be assigned while the
  // statements run.
  const std::string_view prev_from = overview.prev_from;
  const std::string_view prev_to = overview.prev_to;
  auto done = run([&](Connection& c) { return sum_dds_income_expense(c, from, to); }, current);
  if (done) done = run([&](Connection& c) { return sum_dds_income_expense(c, prev_from, prev_to); }, previous);
  if (done) done = run([&](Connection& c) { return total_balance_as_of(c, to); }, kpi.balance);
  // The balance at the end of the comparison range also opens the running series.
  if (done) done = run([&](Connection& c) { return total_balance_as_of(c, prev_to); }, kpi.balance_prev);
  if (done) done = run([&](Connection& c) { return period_flows(c, period_expr, from, to); }, periods);
  if (done) {
    done = run([&](Connection& c) { return sum_dds_by_category(c, "expense", from, to); },
               overview.expense_by_category);
  }
  if (done) {
    done = run([&](Connection& c) { return sum_dds_by_category(c, "income", from, to); }, overview.income_by_category);
  }
  if (done) done = run([&](Connection& c) { return top_counterparties(c, from, to); }, overview.top_counterparties);
  if (done) done = run([&](Connection& c) { return sum_open_amounts(c, "income"); }, overview.receivables);
  if (done) done = run([&](Connection& c) { return sum_open_amounts(c, "expense"); }, overview.payables);
  // Nothing below can fail. Up to here `overview` may be partly filled, and the caller discards it
  // on error.
  if (!done) return done;

  kpi.income = current.income;
  kpi.expense = current.expense;
  kpi.net = current.income - current.expense;
  kpi.income_prev = previous.income;
  kpi.expense_prev = previous.expense;
  kpi.net_prev = previous.income - previous.expense;
  // Needs `periods` and `balance_prev`, both read above. Without a comparison range the series
  // opens at 0, so it then shows the movement within the range and not the ledger's balance.
  overview.timeseries = accumulate_running_balance(periods, kpi.balance_prev);
  draw_sparklines(overview);
  return {};
}

}  // namespace

std::expected<DdsOverview, sqlite::Error> get_dds_overview(db::Database& database, std::string_view from,
                                                           std::string_view to, std::string_view group_by) {
  // Holds only the comparison range, which depends on the arguments and not on the ledger, so it
  // is computed once outside the lock.
  DdsOverview blank;
  auto [prev_from, prev_to] = comparison_range(from, to);
  blank.prev_from = std::move(prev_from);
  blank.prev_to = std::move(prev_to);
  return db::read_in_holds(database, [&](auto&& read) -> std::expected<DdsOverview, Error> {
    // The callback may run a second time. A new copy for each run keeps the sparklines, which are
    // appended to, from holding the values of an abandoned run as well.
    DdsOverview overview = blank;
    if (auto filled = fill_overview(read, from, to, dds_period_expr(group_by), overview); !filled) {
      return std::unexpected(std::move(filled.error()));
    }
    return overview;
  });
}

}  // namespace quillon::ledger

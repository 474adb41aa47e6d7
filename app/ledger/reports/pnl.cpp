/*
 * Builds a profit and loss table of groups, category lines and periods from the paid income,
 * expense and tax rows. The periods are read first because they fix the columns; every vector of
 * values in the report has that length. The summed amounts are then placed into lines by group,
 * category and period, the lines become ordered groups, and the profit lines are derived from the
 * first four of these. Costs are held as positive numbers, so the derived lines subtract them. The
 * order in which the groups are listed is therefore part of the calculation and not only of the
 * display.
 */
#include "app/ledger/reports/pnl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/ledger/reports/period_grouping.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "core/text/truncate.h"

namespace quillon::ledger {
namespace {

using namespace json::fields;
using sqlite::Connection;
using sqlite::Error;

// The paid amount of one category, group, direction and period.
struct PnlAmount {
  // The table below lists the fields in the order of the columns selected in build_report; keep
  // the two in step.
  std::optional<std::int64_t> category_id;
  std::optional<std::string> cat_name;
  std::optional<std::string> cat_pnl_group;
  std::string direction;
  std::string period;
  double amt = 0.0;

  static const json::RecordTable& json_table() {
    using Row = PnlAmount;
    static const json::RecordTable table{"PnlAmount", {
        field<&Row::category_id>("category_id", optional),
        field<&Row::cat_name>("cat_name", optional),
        field<&Row::cat_pnl_group>("cat_pnl_group", optional),
        field<&Row::direction>("direction"),
        field<&Row::period>("period"),
        field<&Row::amt>("amt"),
    }};
    return table;
  }
};

// The views must outlive the value; group_of copies them into the row it returns.
struct GroupName {
  std::string_view key;
  std::string_view label;
  std::string_view row_type;
};

// Listed always, in this order; then "Financing" and the other groups when they have rows.
constexpr std::array<GroupName, 4> profit_groups{{
    {"Revenue", "Выручка", "revenue"},
    {"Variable", "Переменные расходы", "expense"},
    {"Fixed", "Постоянные расходы", "expense"},
    {"Taxes", "Налоги", "tax"},
}};
constexpr GroupName financing{"Financing", "Финансирование (вне прибыли)", "financing"};

// Revenue of this size or less, in either sign, gives a margin of 0 instead of a huge percentage
// or a division by zero.
constexpr double least_revenue_for_margin = 0.01;

// The lines of one group by (category id, line name): no category first, then ascending ids.
using Lines = std::map<std::pair<std::optional<std::int64_t>, std::string>, DdsPnlCategoryRow>;

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10; a Cyrillic
// letter takes two bytes but counts once.
std::size_t char_count(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

// The first `count` characters of `text`, or "" when it has fewer.
std::string first_chars(std::string_view text, std::size_t count) {
  return char_count(text) < count ? std::string() : text::truncate_chars(text, count);
}

// The quarter of a date's characters six and seven as a month; 1 when they are no number.
int quarter_of(std::string_view date) {
  const std::string head = first_chars(date, 7);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Seven characters are at least seven bytes, so the two indexes are valid. If the last
  // characters are longer than one byte, the bytes seen here are no digits and the quarter is 1.
  if (head.empty() || !digit(head[head.size() - 2]) || !digit(head[head.size() - 1])) return 1;
  const int month = (head[head.size() - 2] - '0') * 10 + (head[head.size() - 1] - '0');
  // Month 05 gives (5 - 1) / 3 + 1 = 2, the same formula as the quarter expression in SQL.
  return (month - 1) / 3 + 1;
}

// The one column of a range without paid rows, labelled from its first day.
std::string placeholder_period(std::string_view from, std::string_view group_by) {
  if (group_by == "year") return first_chars(from, 4);
  if (group_by == "quarter") return fmt::format("{}-Q{}", first_chars(from, 4), quarter_of(from));
  return first_chars(from, 7);
}

// A group set on the category wins over the direction, even for tax rows. The direction decides
// only when the group is absent or empty, and an expense then counts as variable.
std::string group_key_of(const PnlAmount& row) {
  if (row.cat_pnl_group && !row.cat_pnl_group->empty()) return *row.cat_pnl_group;
  if (row.direction == "tax") return "Taxes";
  if (row.direction == "income") return "Revenue";
  return "Variable";
}

// In "Revenue" and "Financing" income adds and everything else subtracts; in every other group it
// is the reverse. An expense of 30 in "Revenue" gives -30, an expense of 30 in "Fixed" gives 30,
// and an income of 20 in "Fixed" gives -20, which lowers that cost.
double signed_amount(std::string_view group_key, const PnlAmount& row) {
  const bool adds_income = group_key == "Revenue" || group_key == financing.key;
  const bool is_income = row.direction == "income";
  return adds_income == is_income ? row.amt : -row.amt;
}

std::map<std::string, Lines> collect_lines(const std::vector<PnlAmount>& amounts,
                                           const std::map<std::string, std::size_t>& position,
                                           std::size_t period_count) {
  std::map<std::string, Lines> groups;
  for (const PnlAmount& row : amounts) {
    auto at = position.find(row.period);
    // A label without a column has no place in the vectors, so its row is left out.
    if (at == position.end()) continue;
    const std::string key = group_key_of(row);
    std::string name = row.cat_name.value_or("Без категории");
    Lines& lines = groups[key];
    auto [line, created] = lines.try_emplace({row.category_id, name});
    // The key holds its own copy of `name`, so the name can be moved here. The values start as one
    // zero per period, which fills the periods where the category has no rows.
    if (created) line->second = {row.category_id, std::move(name), std::vector<double>(period_count, 0.0)};
    // Adds and does not assign, because the query returns a separate row per direction: an expense
    // of 100 and an income of 20 of one "Fixed" category in one period make 80.
    line->second.values[at->second] += signed_amount(key, row);
  }
  return groups;
}

double sum_of(const std::vector<double>& values) {
  double sum = 0.0;
  for (double value : values) sum += value;
  return sum;
}

// Lines with a category first, each part by total, largest first; equal ones by ascending id.
DdsPnlGroupRow group_of(const GroupName& name, Lines lines, std::size_t period_count) {
  // With no lines the group still gets one zero per period, which derived_lines relies on when it
  // indexes the fixed groups.
  DdsPnlGroupRow group{std::string(name.key), std::string(name.label), std::string(name.row_type),
                       std::vector<double>(period_count, 0.0)};
  for (auto& [key, line] : lines) {
    line.total = sum_of(line.values);
    for (std::size_t i = 0; i < period_count; ++i) group.totals[i] += line.values[i];
    group.categories.push_back(std::move(line));
  }
  // Stable, so that lines with equal totals keep the ascending id order of the map. It runs after
  // the loop because it compares the line totals set there.
  std::stable_sort(group.categories.begin(), group.categories.end(), [](const auto& a, const auto& b) {
    if (a.category_id.has_value() != b.category_id.has_value()) return a.category_id.has_value();
    return a.total > b.total;
  });
  group.total = sum_of(group.totals);
  return group;
}

std::vector<DdsPnlGroupRow> list_groups(std::map<std::string, Lines> collected, std::size_t period_count) {
  std::vector<DdsPnlGroupRow> groups;
  // Appends the named group, empty if it has no lines, and erases it from `collected`, so the last
  // loop sees only groups that are not yet listed.
  const auto take = [&](const GroupName& name) {
    auto found = collected.find(std::string(name.key));
    Lines lines;
    if (found != collected.end()) {
      lines = std::move(found->second);
      collected.erase(found);
    }
    groups.push_back(group_of(name, std::move(lines), period_count));
  };
  for (const GroupName& name : profit_groups) take(name);
  if (collected.contains(std::string(financing.key))) take(financing);
  // Groups with other names come last in key order, labelled with their own key. They appear in
  // the table but enter none of the derived lines.
  for (auto& [key, lines] : collected) {
    groups.push_back(group_of({key, key, "other"}, std::move(lines), period_count));
  }
  return groups;
}

DdsPnlDerivedRow derived_line(std::string_view key, std::string_view label, std::vector<double> values) {
  const double total = sum_of(values);
  return {std::string(key), std::string(label), std::move(values), total, false};
}

double margin_of(double net, double revenue) {
  return std::abs(revenue) > least_revenue_for_margin ? net / revenue * 100 : 0.0;
}

// From the fixed groups, which list_groups puts first in the order of profit_groups.
std::vector<DdsPnlDerivedRow> derived_lines(const std::vector<DdsPnlGroupRow>& groups) {
  const DdsPnlGroupRow& revenue = groups[0];
  const std::size_t count = revenue.totals.size();
  std::vector<double> contribution(count), ebitda(count), net(count), margin(count);
  for (std::size_t i = 0; i < count; ++i) {
    contribution[i] = revenue.totals[i] - groups[1].totals[i];
    ebitda[i] = contribution[i] - groups[2].totals[i];
    net[i] = ebitda[i] - groups[3].totals[i];
    margin[i] = margin_of(net[i], revenue.totals[i]);
  }
  std::vector<DdsPnlDerivedRow> lines;
  lines.push_back(derived_line("contribution_margin", "💰 Маржинальная прибыль", std::move(contribution)));
  lines.push_back(derived_line("ebitda", "📊 EBITDA", std::move(ebitda)));
  lines.push_back(derived_line("net_profit", "✅ Чистая прибыль", std::move(net)));
  // Must run while the net profit is still the last line. The overall margin comes from the
  // totals, since percentages cannot be added: net 10 of 100 and 90 of 300 are 10 and 30 percent,
  // but together 100 of 400, which is 25.
  const double margin_total = margin_of(lines.back().total, revenue.total);
  lines.push_back({"margin_pct", "   Рентабельность, %", std::move(margin), margin_total, true});
  return lines;
}

std::expected<DdsPnlReport, Error> build_report(Connection& connection, std::string_view from, std::string_view to,
                                                std::string_view group_by) {
  const std::string_view period_expr = dds_period_expr(group_by);
  auto periods = paid_periods(connection, period_expr, from, to);
  if (!periods) return std::unexpected(std::move(periods.error()));
  // Guarantees at least one column, so an empty range still yields the fixed groups and derived
  // lines with a zero each.
  if (periods->empty()) periods->push_back(placeholder_period(from, group_by));
  // Transfers are left out of the amounts but not of paid_periods, so a period with only transfers
  // is a column of zeros.
  auto amounts = connection.query_rows(
      fmt::format("SELECT t.category_id, c.name AS cat_name, c.pnl_group AS cat_pnl_group, t.direction, {} AS period, "
                  "SUM(t.amount) AS amt FROM dds_transactions t LEFT JOIN dds_categories c ON c.id = t.category_id "
                  "WHERE t.date >= ?1 AND t.date <= ?2 AND t.payment_status = 'paid' "
                  "AND t.direction IN ('income', 'expense', 'tax') "
                  "GROUP BY t.category_id, cat_name, cat_pnl_group, t.direction, period",
                  period_expr),
      {from, to}, sqlite::read_record<PnlAmount>);
  if (!amounts) return std::unexpected(std::move(amounts.error()));

  const auto position = period_positions(*periods);
  DdsPnlReport report;
  report.groups = list_groups(collect_lines(*amounts, position, periods->size()), periods->size());
  report.derived = derived_lines(report.groups);
  // Moved last, because the lines above still need the number of periods.
  report.periods = std::move(*periods);
  return report;
}

}  // namespace

std::expected<DdsPnlReport, sqlite::Error> get_dds_pnl(db::Database& database, std::string_view from,
                                                       std::string_view to, std::string_view group_by) {
  // Both statements run inside one with_connection call, which also gives paid_periods the lock it
  // expects its caller to hold.
  return database.with_connection(
      [&](Connection& connection) { return build_report(connection, from, to, group_by); });
}

}  // namespace quillon::ledger

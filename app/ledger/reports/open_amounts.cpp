/*
 * Builds the open receivables and payables per counterparty from one query and in-memory grouping.
 * The as-of day is settled first, since the age of each row is measured against it. The query
 * returns open rows of every direction; the loop sends income into one map and expense into
 * another, where each row is aged and added to the sums of its counterparty. The maps are then
 * emptied into sorted lists, and the grand totals are summed from those lists, so they agree with
 * the groups they stand beside.
 */
#include "app/ledger/reports/open_amounts.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"

namespace quillon::ledger {
namespace {

using namespace json::fields;

// One open row with its account and counterparty, as the query reads it.
struct OpenRow {
  std::int64_t id = 0;
  std::string date;
  std::optional<std::string> expected_date;
  double amount = 0.0;
  std::optional<std::string> description;
  std::optional<std::int64_t> account_id;
  std::optional<std::string> account_name;
  std::optional<std::int64_t> counterparty_id;
  std::optional<std::string> cp_name;
  std::optional<std::string> inn;
  std::string direction;
  std::string payment_status;
  std::optional<std::string> doc_number;

  // The fields stand in the order of the columns that open_rows_sql selects; change both together.
  static const json::RecordTable& json_table() {
    using Row = OpenRow;
    static const json::RecordTable table{"OpenRow", {
        field<&Row::id>("id"),
        field<&Row::date>("date"),
        field<&Row::expected_date>("expected_date", optional),
        field<&Row::amount>("amount"),
        field<&Row::description>("description", optional),
        field<&Row::account_id>("account_id", optional),
        field<&Row::account_name>("account_name", optional),
        field<&Row::counterparty_id>("counterparty_id", optional),
        field<&Row::cp_name>("cp_name", optional),
        field<&Row::inn>("inn", optional),
        field<&Row::direction>("direction"),
        field<&Row::payment_status>("payment_status"),
        field<&Row::doc_number>("doc_number", optional),
    }};
    return table;
  }
};

// The left joins keep rows that name no account or no counterparty. Rows arrive by due date, then
// id, and add_row appends them as they come, so this is also the order of the transactions inside
// a group.
constexpr std::string_view open_rows_sql =
    "SELECT t.id, t.date, t.expected_date, t.amount, t.description, t.account_id, a.name AS account_name, "
    "t.counterparty_id, cp.name AS cp_name, cp.inn, t.direction, t.payment_status, t.doc_number "
    "FROM dds_transactions t LEFT JOIN dds_accounts a ON a.id = t.account_id "
    "LEFT JOIN dds_counterparties cp ON cp.id = t.counterparty_id "
    "WHERE t.payment_status IN ('pending', 'planned') ORDER BY COALESCE(t.expected_date, t.date) ASC, t.id ASC";

// The day that ages are counted from, with the text that the answer reports for it.
struct AsOf {
  time::CalendarDay day;
  std::string text;
};

// A readable as-of text is kept as it came ("YYYY-MM-DD" exactly), also for days that format_day
// cannot write.
AsOf as_of_day(std::string_view as_of) {
  if (auto day = time::parse_day(as_of)) return {*day, std::string(as_of)};
  // The local offset can change the day: at 23:30 UTC and an offset of three hours, today is
  // already the next date.
  const time::Now now = time::active_clock().now();
  const time::CalendarDay today = time::day_of(now.utc, now.local_offset);
  return {today, time::format_day(today)};
}

// The defaults are the answer for a due date that cannot be read. Despite its name, `days_to_due`
// is positive after the due day and negative before it.
struct Ageing {
  std::int64_t days_to_due = 0;
  std::string_view bucket = "due_7d";
};

Ageing age(time::CalendarDay as_of, std::string_view due) {
  const auto due_day = time::parse_day(due);
  if (!due_day) return {};
  // As of 2024-03-10, a row due on 03-09 has d = 1 and is overdue, one due on 03-17 has d = -7 and
  // is still "due_7d", and one due on 03-18 has d = -8 and falls to "due_30d". A row due on the
  // day itself has d = 0 and is not overdue.
  const std::int64_t d = (as_of - *due_day).count();
  if (d >= 1) return {d, "overdue"};
  if (d >= -7) return {d, "due_7d"};
  if (d >= -30) return {d, "due_30d"};
  return {d, "later"};
}

// The last branch takes every other text, so a bucket name added to age() needs a branch here, or
// its amounts are counted as `later`.
void add_to_bucket(DdsCounterpartyAgingRow& group, std::string_view bucket, double amount) {
  if (bucket == "overdue") {
    group.overdue += amount;
  } else if (bucket == "due_7d") {
    group.due_7d += amount;
  } else if (bucket == "due_30d") {
    group.due_30d += amount;
  } else {
    group.later += amount;
  }
}

// The groups of one direction, in key order: no counterparty first, then ascending ids.
using Groups = std::map<std::optional<std::int64_t>, DdsCounterpartyAgingRow>;

void add_row(Groups& groups, time::CalendarDay as_of, OpenRow& row) {
  // Ageing has to come before the push_back below, which moves both dates out of the row.
  const Ageing ageing = age(as_of, row.expected_date.value_or(row.date));
  auto [place, created] = groups.try_emplace(row.counterparty_id);
  DdsCounterpartyAgingRow& group = place->second;
  // Name and tax number are set once, from the first row of the group; later rows only add to the
  // sums and the transaction list.
  if (created) {
    group.counterparty_id = row.counterparty_id;
    group.name = row.cp_name.value_or("Без контрагента");
    group.inn = row.inn;
  }
  group.total += row.amount;
  add_to_bucket(group, ageing.bucket, row.amount);
  group.count += 1;
  // This leaves the row without its strings, but `direction` stays untouched because the caller
  // compares it again after this call.
  group.transactions.push_back({row.id, std::move(row.date), std::move(row.expected_date), row.amount,
                                row.description.value_or(""), row.account_id, std::move(row.account_name),
                                std::move(row.payment_status), std::move(row.doc_number), ageing.days_to_due,
                                std::string(ageing.bucket)});
}

// Moves the groups out of the map, which must not be read afterwards. The sort has to be stable,
// because ties rely on the key order in which the map was walked.
std::vector<DdsCounterpartyAgingRow> sorted(Groups& groups) {
  std::vector<DdsCounterpartyAgingRow> list;
  for (auto& [key, group] : groups) list.push_back(std::move(group));
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    if (a.overdue != b.overdue) return a.overdue > b.overdue;
    return a.total > b.total;
  });
  return list;
}

struct Totals {
  double total = 0.0;
  double overdue = 0.0;
};

Totals totals_of(const std::vector<DdsCounterpartyAgingRow>& groups) {
  Totals totals;
  for (const auto& group : groups) {
    totals.total += group.total;
    totals.overdue += group.overdue;
  }
  return totals;
}

}  // namespace

std::expected<DdsOpenAmounts, sqlite::Error> get_dds_open_amounts(db::Database& database, std::string_view as_of) {
  const AsOf day = as_of_day(as_of);
  auto rows = database.with_connection([](sqlite::Connection& connection) {
    return connection.query_rows(open_rows_sql, {}, sqlite::read_record<OpenRow>);
  });
  if (!rows) return std::unexpected(std::move(rows.error()));

  Groups receivables, payables;
  for (OpenRow& row : *rows) {
    if (row.direction == "income") add_row(receivables, day.day, row);
    if (row.direction == "expense") add_row(payables, day.day, row);
  }
  DdsOpenAmounts answer;
  answer.as_of_date = std::move(day.text);
  answer.receivables = sorted(receivables);
  answer.payables = sorted(payables);
  const Totals owed_to_us = totals_of(answer.receivables);
  const Totals owed_by_us = totals_of(answer.payables);
  answer.receivables_total = owed_to_us.total;
  answer.receivables_overdue = owed_to_us.overdue;
  answer.payables_total = owed_by_us.total;
  answer.payables_overdue = owed_by_us.overdue;
  return answer;
}

}  // namespace quillon::ledger

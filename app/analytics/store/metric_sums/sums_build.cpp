/*
 * Fills the kept sums anew from the rows of normalized_metrics, clears them, and tells where they
 * no longer match. A rebuild deletes a range of months from the four tables, lets SQLite insert
 * the metric day cells itself, and gathers the month cells and weighted parts in one SumDeltas,
 * whose write() ends the work. The listing functions give a caller the months or days to go
 * through, and day_differs() judges one day. No transaction is opened here, so after an error the
 * statements already run stand until the caller rolls back.
 */
#include "app/analytics/store/metric_sums/sums_build.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/sum_deltas.h"
#include "app/analytics/store/metric_sums/sums_state.h"
#include "app/analytics/store/metric_sums/weighted_rows.h"
#include "app/db/run_statement.h"
#include "app/db/schema/metric_sums_tables.h"
#include "app/db/schema/table_columns.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {
namespace {

// The rows of the months ?3 to ?4: ?1 and ?2 bound the range of the date index they lie in (every
// date of a month starts with it, and no text that starts with it reaches past it and the byte
// 0xFF, which UTF-8 never holds), the month itself takes exactly them.
constexpr std::string_view in_months = "date >= ?1 AND date < ?2 AND substr(date, 1, 7) BETWEEN ?3 AND ?4";
// The month tables are cut by month alone. The parameters keep the numbers ?3 and ?4 so that one
// set of four fits both conditions.
constexpr std::string_view month_cells_in_months = "month BETWEEN ?3 AND ?4";

// The parameters of in_months with the strings they are made from. For March to April 2024 they
// are "2024-03", "2024-04\xff", "2024-03" and "2024-04"; "2024-04-30" sorts below the second and
// "2024-05-01" above it.
struct MonthSpan {
  std::string first;
  std::string after_last;
  std::string last;

  MonthSpan(std::string_view first_month, std::string_view last_month)
      : first(first_month), after_last(std::string(last_month) + "\xff"), last(last_month) {}
  std::array<sqlite::Param, 4> params() const { return {first, after_last, first, last}; }
};

// The day cells of the months' rows in one statement; the month cells' sums, read to be packed.
constexpr std::string_view day_cells_sql =
    "INSERT INTO metric_day_sums (date, metric, total, abs_total, square_total, rows) "
    "SELECT date, metric, sum(value), sum(abs(value)), sum(value * value), count(*) FROM normalized_metrics "
    "WHERE {} GROUP BY date, metric";
// read_month_cell() counts on this column order: the key at 0 to 2, the sums at 3 to 5, the count
// at 6.
constexpr std::string_view month_cells_sql =
    "SELECT substr(date, 1, 7), metric, product_id, sum(value), sum(abs(value)), sum(value * value), count(*) "
    "FROM normalized_metrics WHERE {} GROUP BY substr(date, 1, 7), metric, product_id";

// A month cell's sums as the GROUP BY gives them, its texts valid until the next row.
struct MonthCellRead {
  std::string_view month;
  std::string_view metric;
  std::int64_t product = 0;
  Sums sums;
};

std::expected<MonthCellRead, sqlite::Error> read_month_cell(const sqlite::Row& row) {
  MonthCellRead cell;
  auto month = row.get<std::string_view>(0);
  if (!month) return std::unexpected(month.error());
  cell.month = *month;
  auto metric = row.get<std::string_view>(1);
  if (!metric) return std::unexpected(metric.error());
  cell.metric = *metric;
  auto product = row.get<std::int64_t>(2);
  if (!product) return std::unexpected(product.error());
  cell.product = *product;
  for (auto [field, column] : {std::pair{&cell.sums.total, 3}, {&cell.sums.abs_total, 4}, {&cell.sums.square_total, 5}}) {
    auto value = row.get<double>(column);
    if (!value) return std::unexpected(value.error());
    *field = *value;
  }
  auto rows = row.get<std::int64_t>(6);
  if (!rows) return std::unexpected(rows.error());
  cell.sums.rows = *rows;
  return cell;
}

// After `month`, the first month that has a row; none past the last. A month is seven characters
// but for a date shorter than that, which is its own month.
std::expected<std::optional<std::string>, sqlite::Error> next_month(sqlite::Connection& connection,
                                                                   std::string_view month) {
  // Every date of March sorts below "2024-03\xff", so the search lands on the first date of a
  // later month. A shorter date such as "2024" must not get the \xff: "2024-01-05" sorts below
  // "2024\xff" and would be skipped.
  const std::string after = month.size() == 7 ? std::string(month) + "\xff" : std::string(month);
  return connection.query_one("SELECT substr(MIN(date), 1, 7) FROM normalized_metrics WHERE date > ?1", {after},
                              sqlite::first_column<std::optional<std::string>>);
}

}  // namespace

// Jumps from month to month with one MIN(date) query each. Every search begins strictly above the
// last month found, so the list comes out in text order without repeats. It ends when MIN(date) is
// NULL, which for an empty table is at once.
std::expected<std::vector<std::string>, sqlite::Error> months_with_rows(sqlite::Connection& connection) {
  std::vector<std::string> months;
  auto first = connection.query_one("SELECT substr(MIN(date), 1, 7) FROM normalized_metrics", {},
                                    sqlite::first_column<std::optional<std::string>>);
  if (!first) return std::unexpected(first.error());
  for (std::optional<std::string> month = std::move(*first); month;) {
    months.push_back(std::move(*month));
    // The text was moved into the list, so the search reads it back from there.
    auto next = next_month(connection, months.back());
    if (!next) return std::unexpected(next.error());
    month = std::move(*next);
  }
  return months;
}

// Months compare as text and both ends are included. A first month after the last one matches no
// cell and no row.
std::expected<void, sqlite::Error> rebuild_sums_of_months(sqlite::Connection& connection, std::string_view first_month,
                                                          std::string_view last_month) {
  const MonthSpan span(first_month, last_month);
  const auto params = span.params();
  // The deletes come first because write() adds to the cells it finds: an old cell left in place
  // would count its rows twice.
  for (const auto& [table, condition] : std::array<std::pair<std::string_view, std::string_view>, 4>{{
           {"metric_day_sums", in_months},
           {"weighted_day_sums", in_months},
           {"metric_month_sums", month_cells_in_months},
           {"weighted_month_sums", month_cells_in_months},
       }}) {
    if (auto removed = db::run_statement(connection, fmt::format("DELETE FROM {} WHERE {}", table, condition),
                                         std::span<const sqlite::Param>(params));
        !removed) {
      return removed;
    }
  }
  if (auto added = db::run_statement(connection, fmt::format(fmt::runtime(day_cells_sql), in_months),
                                     std::span<const sqlite::Param>(params));
      !added) {
    return added;
  }
  SumDeltas parts;
  auto months = connection.visit_rows(fmt::format(fmt::runtime(month_cells_sql), in_months),
                                      std::span<const sqlite::Param>(params), read_month_cell,
                                      [&](const MonthCellRead& cell) {
                                        // add_day_cell() is not called, because the metric's day
                                        // cells are already in their table.
                                        parts.add_month_cell(cell.month, cell.metric, cell.product, cell.sums);
                                      });
  if (!months) return months;
  auto visited = visit_weighted_parts(
      connection, in_months, std::vector<sqlite::Param>(params.begin(), params.end()),
      [&](const std::string& date, std::int64_t product, std::size_t pair, const WeightedPart& part) {
        // One part goes into both its day cell and its month cell, so weighted_day_sums needs no
        // INSERT of its own.
        parts.add_weighted(date, product, pair, part);
      });
  if (!visited) return visited;
  return parts.write(connection);
}

std::expected<void, sqlite::Error> prepare_sums_tables(sqlite::Connection& connection) {
  // A metric_month_sums of the first form is known by its product_id column. It is dropped before
  // the DDL runs, so that the DDL does not meet a table of that shape.
  if (db::schema::has_column(connection, "metric_month_sums", "product_id")) {
    if (auto dropped = connection.execute_batch(db::schema::unpacked_month_sums_drop); !dropped) return dropped;
  }
  return connection.execute_batch(db::schema::metric_sums_ddl);
}

std::expected<void, sqlite::Error> remove_sums_after(sqlite::Connection& connection, std::string_view month) {
  // With "2024-03" the day tables lose the dates from "2024-03\xff" on: "2024-03-31" stays and
  // "2024-04-01" goes. The month tables hold bare months, for which a plain > does the same.
  const std::string after = month.empty() ? std::string() : std::string(month) + "\xff";
  struct Cut {
    std::string_view table;
    std::string_view condition;
    // A view, so `after` has to live until the loop is done.
    std::string_view bound;
  };
  for (const Cut& cut : std::array<Cut, 4>{{
           {"metric_day_sums", "date >= ?1", after},
           {"weighted_day_sums", "date >= ?1", after},
           {"metric_month_sums", "month > ?1", month},
           {"weighted_month_sums", "month > ?1", month},
       }}) {
    if (auto removed =
            db::run_statement(connection, fmt::format("DELETE FROM {} WHERE {}", cut.table, cut.condition), {cut.bound});
        !removed) {
      return removed;
    }
  }
  return {};
}

std::expected<void, sqlite::Error> rebuild_sums_of_span(sqlite::Connection& connection, std::string_view date_from,
                                                        std::string_view date_to) {
  auto state = read_sums_state(connection);
  if (!state) return std::unexpected(state.error());
  if (state->kept != SumsKept::yes) return forget_sums(connection);
  // A span from 2024-01-20 to 2024-03-05 rebuilds January to March whole: a month cell is one sum
  // over its days, so no part of a month can be built alone.
  return rebuild_sums_of_months(connection, month_of(date_from), month_of(date_to));
}

// UNION drops repeats and takes in a day found on one side only, such as a day whose rows are all
// gone while its cells remain. day_differs() would report such a day.
std::expected<std::vector<std::string>, sqlite::Error> days_of_month(sqlite::Connection& connection,
                                                                    std::string_view month) {
  const MonthSpan span(month, month);
  return connection.query_rows(
      "SELECT date FROM normalized_metrics WHERE date >= ?1 AND date < ?2 "
      "UNION SELECT date FROM metric_day_sums WHERE date >= ?1 AND date < ?2 ORDER BY 1",
      {span.first, span.after_last}, sqlite::first_column<std::string>);
}

std::expected<std::vector<std::string>, sqlite::Error> months_with_kept_days(sqlite::Connection& connection) {
  return connection.query_rows("SELECT DISTINCT substr(date, 1, 7) FROM metric_day_sums ORDER BY 1", {},
                               sqlite::first_column<std::string>);
}

// Both lists come in metric order, so one walk by position is enough once their lengths agree. A
// metric on one side only shows as another length or as names that differ.
std::expected<bool, sqlite::Error> day_differs(sqlite::Connection& connection, std::string_view day) {
  struct DayMetric {
    std::string metric;
    std::int64_t rows = 0;
    double total = 0;
    double size = 0;
  };
  const auto read = [](const sqlite::Row& row) -> std::expected<DayMetric, sqlite::Error> {
    auto metric = row.get<std::string>(0);
    if (!metric) return std::unexpected(metric.error());
    auto rows = row.get<std::int64_t>(1);
    if (!rows) return std::unexpected(rows.error());
    auto total = row.get<double>(2);
    if (!total) return std::unexpected(total.error());
    auto size = row.get<double>(3);
    if (!size) return std::unexpected(size.error());
    return DayMetric{std::move(*metric), *rows, *total, *size};
  };
  auto summed = connection.query_rows(
      "SELECT metric, count(*), COALESCE(sum(value), 0), COALESCE(sum(abs(value)), 0) FROM normalized_metrics "
      "WHERE date = ?1 GROUP BY metric ORDER BY metric",
      {day}, read);
  if (!summed) return std::unexpected(summed.error());
  auto kept = connection.query_rows(
      "SELECT metric, rows, total, abs_total FROM metric_day_sums WHERE date = ?1 ORDER BY metric", {day}, read);
  if (!kept) return std::unexpected(kept.error());
  if (summed->size() != kept->size()) return true;
  for (std::size_t at = 0; at < summed->size(); ++at) {
    const DayMetric& rows = (*summed)[at];
    const DayMetric& sums = (*kept)[at];
    if (rows.metric != sums.metric || rows.rows != sums.rows) return true;
    // The allowance follows the sum of sizes, since values that cancel still leave rounding of
    // their own scale: 5,000,000 and -5,000,000 total 0 but have a size of 10,000,000, which
    // allows 0.01. For sizes below 1 it stays at 1e-9.
    if (std::abs(rows.total - sums.total) > 1e-9 * std::max(1.0, rows.size)) return true;
  }
  return false;
}

}  // namespace quillon::analytics

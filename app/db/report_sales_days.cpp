/*
 * Keeps daily sales sums per seller and product, derived from the financial report lines, and
 * brings them up to date only when needed. Days whose sums are out of date stand in
 * report_sales_owed_days. A reader first settles the owed days of its span, each rebuilt from the
 * lines in its own transaction, and then adds up the stored days. Settling must come before
 * reading, or the sums would miss what the marks stand for.
 */
#include "app/db/report_sales_days.h"

#include <map>
#include <utility>

#include "app/db/run_statement.h"
#include "app/db/schema/report_sales_tables.h"
#include "app/db/schema/table_columns.h"
#include "core/sqlite/transaction.h"

namespace quillon::db {
namespace {

// The lines of day ?1: the bounds on `rr_dt` take them through its index (?2 is the day followed
// by a byte no text holds, above every stamp that begins with the day), the day's own test keeps
// exactly them.
constexpr std::string_view day_rows_sql =
    "INSERT INTO report_sales_days (seller_id, day, nm_id, revenue, qty_sold, qty_returned) "
    "SELECT seller_id, ?1, nm_id, SUM(CASE WHEN doc_type_name = 'Продажа' THEN ppvz_for_pay ELSE 0 END), "
    "SUM(CASE WHEN doc_type_name = 'Продажа' THEN quantity ELSE 0 END), "
    "SUM(CASE WHEN doc_type_name = 'Возврат' THEN quantity ELSE 0 END) FROM financial_reports "
    "WHERE report_type = 1 AND nm_id > 0 AND rr_dt >= ?1 AND rr_dt < ?2 AND substr(rr_dt, 1, 10) = ?1 "
    "GROUP BY seller_id, nm_id";

// Rebuilds the day for all sellers at once, since the mark names only a day. The old rows go
// first: a product whose lines have disappeared must lose its sums, and the INSERT has no conflict
// clause to replace rows. A failure at any step returns before the commit, so the old sums and the
// mark both stay.
std::expected<void, sqlite::Error> settle_day(sqlite::Connection& connection, const std::string& day) {
  // For 2024-03-05 a stamp such as 2024-03-05T23:59:59 lies below this bound, because T sorts
  // before the added byte.
  const std::string above_day = day + '\xFF';
  auto transaction = sqlite::Transaction::begin_deferred(connection);
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  if (auto cleared = run_statement(connection, "DELETE FROM report_sales_days WHERE day = ?1", {day}); !cleared) {
    return cleared;
  }
  if (auto summed = run_statement(connection, day_rows_sql, {day, above_day}); !summed) return summed;
  // The mark goes in the same transaction as the new sums, so a day is never taken for settled
  // without them.
  if (auto settled = run_statement(connection, "DELETE FROM report_sales_owed_days WHERE day = ?1", {day});
      !settled) {
    return settled;
  }
  return transaction->commit();
}

std::expected<std::vector<std::string>, sqlite::Error> owed_days(Database& database,
                                                                 std::optional<std::string_view> first_day,
                                                                 std::optional<std::string_view> last_day) {
  // A bound that is not given is bound as NULL and leaves its side open; with neither, every owed
  // day is listed.
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT day FROM report_sales_owed_days WHERE (?1 IS NULL OR day >= ?1) AND (?2 IS NULL OR day <= ?2) "
        "ORDER BY day",
        {first_day, last_day}, sqlite::first_column<std::string>);
  });
}

}  // namespace

// A database without the table of owed days is left as it is and counts as success.
std::expected<void, sqlite::Error> watch_report_sales(sqlite::Connection& connection) {
  auto kept = schema::has_table(connection, "report_sales_owed_days");
  if (!kept) return std::unexpected(std::move(kept.error()));
  if (!*kept) return {};
  return connection.execute_batch(schema::report_sales_marks);
}

// Each day has its own hold, so other work gets in between. When one fails, the days before it
// stay settled and the rest stay owed, and a later call takes up from there. The result is the
// number of days listed at the start.
std::expected<std::int64_t, sqlite::Error> settle_owed_report_days(Database& database,
                                                                   std::optional<std::string_view> first_day,
                                                                   std::optional<std::string_view> last_day) {
  auto days = owed_days(database, first_day, last_day);
  if (!days) return std::unexpected(std::move(days.error()));
  for (const std::string& day : *days) {
    auto settled = database.with_connection([&](sqlite::Connection& connection) { return settle_day(connection, day); });
    if (!settled) return std::unexpected(std::move(settled.error()));
  }
  return static_cast<std::int64_t>(days->size());
}

std::expected<std::vector<ReportSalesRow>, sqlite::Error> report_sales_between(Database& database,
                                                                               std::int64_t seller_id,
                                                                               std::string_view first_day,
                                                                               std::string_view last_day) {
  // Only the days asked for are settled; those outside the span stay owed.
  if (auto settled = settle_owed_report_days(database, first_day, last_day); !settled) {
    return std::unexpected(std::move(settled.error()));
  }
  // Columns are read by position, so this order must follow the SELECT below.
  const auto read_row = [](const sqlite::Row& row) -> std::expected<ReportSalesRow, sqlite::Error> {
    auto nm_id = row.get<std::int64_t>(0);
    if (!nm_id) return std::unexpected(std::move(nm_id.error()));
    auto revenue = row.get<double>(1);
    if (!revenue) return std::unexpected(std::move(revenue.error()));
    auto sold = row.get<std::int64_t>(2);
    if (!sold) return std::unexpected(std::move(sold.error()));
    auto returned = row.get<std::int64_t>(3);
    if (!returned) return std::unexpected(std::move(returned.error()));
    return ReportSalesRow{*nm_id, *revenue, *sold, *returned};
  };
  // Summed here, day after day: SQLite would sort a year's rows by product first.
  std::map<std::int64_t, ReportSalesRow> products;
  auto read = database.with_connection([&](sqlite::Connection& connection) {
    return connection.visit_rows(
        "SELECT nm_id, revenue, qty_sold, qty_returned FROM report_sales_days WHERE day >= ?2 AND day <= ?3 "
        "AND seller_id = ?1",
        {seller_id, first_day, last_day}, read_row, [&](const ReportSalesRow& day) {
          // The first day of a product adds a row of zeros, later days find it. Days with 3 sold
          // and 1 returned, then 2 sold, give 5 sold and 1 returned: returns are not taken off the
          // sales.
          ReportSalesRow& total = products.try_emplace(day.nm_id, ReportSalesRow{.nm_id = day.nm_id}).first->second;
          total.revenue += day.revenue;
          total.qty_sold += day.qty_sold;
          total.qty_returned += day.qty_returned;
        });
  });
  if (!read) return std::unexpected(std::move(read.error()));
  // The map is ordered by key, so the rows come out by ascending product id. A product with no
  // stored day in the span is absent.
  std::vector<ReportSalesRow> rows;
  rows.reserve(products.size());
  for (const auto& [nm_id, sales] : products) rows.push_back(sales);
  return rows;
}

}  // namespace quillon::db

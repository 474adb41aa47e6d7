/*
 * Deletes rows stored under placeholder keys and rebuilds the daily figures that the deleted
 * finance lines had fed. `remove_on` opens one transaction, reads both marks, runs the removals
 * still unmarked and commits once at the end. An `InventedKeysRemoval` passes through the steps:
 * it first collects the affected days, then the row counts, and the rewrite takes its days from
 * it. The days must be collected before the delete, because only the deleted rows name them.
 */
#include "app/startup/invented_keys.h"

#include <utility>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/raw/order_days.h"
#include "app/raw/raw_to_db_mapper.h"
#include "app/startup/done_marks.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/transaction.h"

namespace quillon::app {
namespace {

// The column order is fixed by the indexes in `read_line_dates`, and the condition must stay the
// same as in the delete below, or lines would go without their days being rewritten.
constexpr std::string_view keyless_line_dates_sql =
    "SELECT rr_dt, doc_type_name, order_dt FROM financial_reports WHERE rrd_id = 0";
constexpr std::string_view remove_keyless_lines_sql = "DELETE FROM financial_reports WHERE rrd_id = 0";
// The key was "_noid_{date}_{nm_id}_{n}"; GLOB takes "_" as itself, where LIKE takes any character.
constexpr std::string_view remove_invented_orders_sql = "DELETE FROM orders_geo WHERE srid GLOB '_noid_*'";
constexpr std::string_view remove_invented_products_sql = "DELETE FROM known_skus WHERE nm_id = 0";

struct LineDates {
  std::string rr_dt, doc_type_name, order_dt;
};

std::expected<LineDates, sqlite::Error> read_line_dates(const sqlite::Row& row) {
  auto rr_dt = row.get<std::string>(0);
  auto doc_type_name = row.get<std::string>(1);
  auto order_dt = row.get<std::string>(2);
  // The columns are checked in query order, so the first one that failed supplies the error.
  for (const auto* read : {&rr_dt, &doc_type_name, &order_dt}) {
    if (!*read) return std::unexpected(read->error());
  }
  return LineDates{std::move(*rr_dt), std::move(*doc_type_name), std::move(*order_dt)};
}

// The days a removed line counted in: a sale's order day (its `orders` rows) and its report day (the
// metrics of that day).
std::expected<void, sqlite::Error> note_days(sqlite::Connection& connection, InventedKeysRemoval& removal) {
  // The sets drop repeats: three lines of one day lead to one rewrite. A date that yields no day
  // adds nothing, yet its line is still deleted.
  return connection.visit_rows(keyless_line_dates_sql, {}, read_line_dates, [&](const LineDates& line) {
    if (const auto day = raw::sale_order_day(line.doc_type_name, line.order_dt)) removal.order_days.emplace(*day);
    if (const auto day = raw::day_part(line.rr_dt)) removal.report_days.emplace(*day);
  });
}

std::expected<void, sqlite::Error> remove_rows(sqlite::Connection& connection, InventedKeysRemoval& removal) {
  auto lines = connection.execute(remove_keyless_lines_sql);
  if (!lines) return std::unexpected(std::move(lines.error()));
  removal.finance_lines = *lines;
  auto orders = connection.execute(remove_invented_orders_sql);
  if (!orders) return std::unexpected(std::move(orders.error()));
  removal.geography_orders = *orders;
  return {};
}

// Each day alone, as a run of that day writes it.
std::expected<void, sqlite::Error> rewrite_days(sqlite::Connection& connection, const InventedKeysRemoval& removal) {
  // This must follow the deletes, so that the writers work from the remaining lines alone. The
  // first day that fails ends the rewrite, and its error keeps the caller from reaching the
  // commit.
  for (const std::string& day : removal.order_days) {
    if (auto written = raw::rewrite_order_day(connection, day); !written)
      return std::unexpected(std::move(written.error()));
  }
  for (const std::string& day : removal.report_days) {
    if (auto written = analytics::materialize_pnl_metrics(connection, day, day); !written) {
      return std::unexpected(std::move(written.error()));
    }
  }
  return {};
}

// The mark comes last, so a failure in noting, deleting or rewriting returns before it is set.
std::expected<void, sqlite::Error> remove_lines_and_orders(sqlite::Connection& connection,
                                                           InventedKeysRemoval& removal) {
  if (auto noted = note_days(connection, removal); !noted) return noted;
  if (auto removed = remove_rows(connection, removal); !removed) return removed;
  if (auto rewritten = rewrite_days(connection, removal); !rewritten) return rewritten;
  return mark_done(connection, invented_keys_removed_key);
}

// Has a mark of its own, apart from the finance lines and geography orders, and needs no days
// noted.
std::expected<void, sqlite::Error> remove_products(sqlite::Connection& connection, InventedKeysRemoval& removal) {
  auto products = connection.execute(remove_invented_products_sql);
  if (!products) return std::unexpected(std::move(products.error()));
  removal.known_products = *products;
  return mark_done(connection, invented_products_removed_key);
}

std::expected<std::optional<InventedKeysRemoval>, sqlite::Error> remove_on(sqlite::Connection& connection) {
  auto transaction = sqlite::Transaction::begin_deferred(connection);
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  // Both marks are read inside the transaction that will set them. If only the first holds "true",
  // the lines and orders are skipped: `finance_lines` and `geography_orders` stay 0, both day sets
  // stay empty, and only products are removed.
  const auto lines_done = is_marked_done(connection, invented_keys_removed_key);
  if (!lines_done) return std::unexpected(lines_done.error());
  const auto products_done = is_marked_done(connection, invented_products_removed_key);
  if (!products_done) return std::unexpected(products_done.error());
  // No value means that nothing was left to do; a removal whose counts are all 0 means that the
  // vault was searched this time and held no such rows.
  if (*lines_done && *products_done) return std::nullopt;

  InventedKeysRemoval removal;
  if (!*lines_done) {
    if (auto removed = remove_lines_and_orders(connection, removal); !removed) {
      return std::unexpected(std::move(removed.error()));
    }
  }
  if (!*products_done) {
    if (auto removed = remove_products(connection, removal); !removed) return std::unexpected(std::move(removed.error()));
  }
  // One commit covers both removals, so an error in the product step also keeps the line removal
  // and its mark from being committed.
  if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
  return removal;
}

}  // namespace

std::expected<std::optional<InventedKeysRemoval>, sqlite::Error> remove_invented_keys(db::Database& database) {
  return database.with_connection(remove_on);
}

}  // namespace quillon::app

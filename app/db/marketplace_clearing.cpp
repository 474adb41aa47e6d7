#include "app/db/marketplace_clearing.h"

#include <array>
#include <optional>
#include <span>
#include <string>

#include <fmt/format.h>

#include "app/db/open.h"
#include "app/db/run_statement.h"
#include "app/db/schema/metric_sums_tables.h"
#include "app/db/schema/row_counts_tables.h"
#include "app/db/schema/table_columns.h"
#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"

namespace quillon::db {
namespace {

// A table emptied in one step with what is kept of it, which goes in the same transaction.
struct ClearedTable {
  std::string_view table;
  std::span<const std::string_view> kept_of_it;
};

constexpr std::array<std::string_view, 4> metric_sums = {"metric_day_sums", "metric_month_sums", "weighted_day_sums",
                                                         "weighted_month_sums"};
constexpr std::array<std::string_view, 2> report_sales = {"report_sales_days", "report_sales_owed_days"};

// The report's lines before the orders: an order deleted clears its charges' kept districts, which
// costs nothing once they are gone.
constexpr std::array<ClearedTable, 12> cleared_tables = {{
    {"sync_log", {}},
    {"normalized_metrics", metric_sums},
    {"orders", {}},
    {"financial_reports", report_sales},
    {"orders_geo", {}},
    {"campaign_stats", {}},
    {"stocks_products", {}},
    {"stocks_sizes_offices", {}},
    {"analytics", {}},
    {"supplies", {}},
    {"plan_values", {}},
    {"known_skus", {}},
}};

// One table and what is kept of it, in one transaction; answers the table's rows deleted. A DELETE
// without a condition on a table without triggers gives its pages back whole, without reading a
// row. The metric sums are kept again, of the empty table.
std::expected<std::int64_t, sqlite::Error> clear_table(sqlite::Connection& connection, const ClearedTable& cleared) {
  auto transaction = sqlite::Transaction::begin_deferred(connection);
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  // A counted table goes with its counts, its counting triggers set aside for it (row_counts_tables.h).
  auto deleted = connection.query_one(fmt::format("SELECT count(*) FROM {}", cleared.table), {},
                                      sqlite::first_column<std::int64_t>);
  if (!deleted) return deleted;
  if (auto emptied = schema::empty_counted_table(connection, cleared.table); !emptied) {
    return std::unexpected(std::move(emptied.error()));
  }
  for (std::string_view kept : cleared.kept_of_it) {
    auto present = schema::has_table(connection, kept);
    if (!present) return std::unexpected(std::move(present.error()));
    if (!*present) continue;
    if (auto emptied = run_statement(connection, fmt::format("DELETE FROM {}", kept)); !emptied) {
      return std::unexpected(std::move(emptied.error()));
    }
  }
  if (cleared.table == "normalized_metrics") {
    if (auto kept = run_statement(connection, "DELETE FROM metric_sums_state"); !kept) return std::unexpected(kept.error());
    if (auto seeded = run_statement(connection, schema::metric_sums_state_seed, {schema::metric_sums_format});
        !seeded) {
      return std::unexpected(std::move(seeded.error()));
    }
  }
  if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
  return deleted;
}

}  // namespace

std::expected<void, sqlite::Error> clear_marketplace_data(Database& database, const ClearingProgress& progress) {
  auto file = database_file(database);
  if (!file) return std::unexpected(std::move(file.error()));
  // The file's own connection: none of the application's, so that the triggers only its connections
  // set up do not make the report's lines go one by one.
  std::optional<sqlite::Connection> own;
  if (!file->empty()) {
    auto opened = open_connection(*file, file_pragmas);
    if (!opened) return std::unexpected(std::move(opened.error()));
    own.emplace(std::move(*opened));
  }
  ClearingStep step{.tables = static_cast<std::int64_t>(cleared_tables.size())};
  for (const ClearedTable& cleared : cleared_tables) {
    step = {.table = cleared.table, .table_number = step.table_number + 1, .tables = step.tables};
    if (progress) progress(step);
    auto deleted = own ? clear_table(*own, cleared) : database.with_connection([&](sqlite::Connection& connection) {
      return clear_table(connection, cleared);
    });
    if (!deleted) return std::unexpected(std::move(deleted.error()));
    step.rows_deleted = *deleted;
    if (progress) progress(step);
  }
  return {};
}

}  // namespace quillon::db

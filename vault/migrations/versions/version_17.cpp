/*
 * Fills `order_district` on existing logistics charges in two steps: the column is added by
 * itself, then the values are written in a transaction held in the SQL text. If the fill fails,
 * the column stays, and a later run skips the ALTER and computes the values again.
 */
#include "vault/migrations/versions/version_17.h"

#include "vault/vault_queries.h"

namespace quillon::vault {
namespace {

constexpr std::string_view has_tables_sql =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('financial_reports', 'orders_geo')";
constexpr std::string_view has_district_sql =
    "SELECT count(*) FROM pragma_table_info('financial_reports') WHERE name = 'order_district'";

constexpr std::string_view add_district_sql = "ALTER TABLE financial_reports ADD COLUMN order_district TEXT;";

// The district of a charge's order as the triggers keep it: NULL for an empty srid, a srid without
// an order or an order without a district.
constexpr std::string_view fill_sql = R"sql(BEGIN TRANSACTION;
DROP INDEX IF EXISTS idx_fr_logistics_day;
DROP INDEX IF EXISTS idx_og_day_routes;
UPDATE financial_reports SET order_district =
  (SELECT NULLIF(g.oblast_okrug_name, '') FROM orders_geo g
   WHERE financial_reports.srid <> '' AND g.srid = financial_reports.srid)
WHERE supplier_oper_name = 'Логистика' AND report_type = 1;
COMMIT;)sql";

}  // namespace

std::expected<void, VaultError> migrate_v17(sqlite::Connection& connection) {
  auto has_tables = query_single_row(connection, has_tables_sql, {}, count_reader);
  if (!has_tables) return std::unexpected(std::move(has_tables.error()));
  // The fill reads one table and writes the other, so a count of 1 is as little use as 0.
  if (*has_tables < 2) return {};
  auto has_district = query_single_row(connection, has_district_sql, {}, count_reader);
  if (!has_district) return std::unexpected(std::move(has_district.error()));
  // ADD COLUMN fails on a column that is already there, hence the check.
  if (*has_district == 0) {
    if (auto added = execute_statements(connection, add_district_sql); !added) return added;
  }
  auto filled = execute_statements(connection, fill_sql);
  // Closes the transaction the failed script left open, bringing back the dropped indexes;
  // `filled` still carries the original error.
  if (!filled) (void)connection.execute_batch("ROLLBACK");
  return filled;
}

}  // namespace quillon::vault

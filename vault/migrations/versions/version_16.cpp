/*
 * Rebuilds `stocks_sizes_offices` so that `row_kind` belongs to its unique key, which SQLite's
 * ALTER TABLE cannot change on an existing table. migrate_v16 first asks the catalogue whether
 * there is anything to rebuild, then runs one script that creates a second table, copies the rows
 * with a computed kind, drops the old table and takes over its name. The transaction is opened and
 * committed by the script's own text, so the C++ side only has to undo it when a statement fails.
 */
#include "vault/migrations/versions/version_16.h"

#include <fmt/format.h>

#include "vault/vault_queries.h"

namespace quillon::vault {
namespace {

constexpr std::string_view has_row_kind_sql =
    "SELECT count(*) FROM pragma_table_info('stocks_sizes_offices') WHERE name = 'row_kind'";
constexpr std::string_view has_table_sql =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'stocks_sizes_offices'";

// The columns the rows keep, in table order before `row_kind` and `seller_id`.
constexpr std::string_view kept_columns =
    "id, date, nm_id, product_name, brand_name, size_name, chrt_id, region_name, office_id, office_name, "
    "orders_count, orders_sum, buyout_count, buyout_sum, buyout_percent, stock_count, stock_sum, sale_rate_days, "
    "avg_stock_turnover_days, lost_orders_count, lost_buyouts_count, avg_orders, to_client_count, "
    "orders_count_office, orders_sum_office, buyout_count_office, buyout_sum_office, buyout_percent_office, "
    "stock_count_office, stock_sum_office, sale_rate_days_office, avg_stock_turnover_days_office, "
    "lost_orders_count_office, lost_buyouts_count_office, avg_orders_office, to_client_count_office";

// The synchronisations wrote the product's rows under the size name "<Общий по складу (nmID)>" and a
// size's summary under the region "Все склады (Размер)" without an office name.
constexpr std::string_view rebuild_sql_form = R"sql(BEGIN TRANSACTION;
CREATE TABLE stocks_sizes_offices_rebuilt (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  nm_id INTEGER NOT NULL,
  product_name TEXT NOT NULL DEFAULT '',
  brand_name TEXT NOT NULL DEFAULT '',
  size_name TEXT NOT NULL DEFAULT '',
  chrt_id INTEGER NOT NULL DEFAULT 0,
  region_name TEXT NOT NULL DEFAULT '',
  office_id INTEGER NOT NULL DEFAULT 0,
  office_name TEXT NOT NULL DEFAULT '',
  orders_count INTEGER NOT NULL DEFAULT 0,
  orders_sum REAL NOT NULL DEFAULT 0.0,
  buyout_count INTEGER NOT NULL DEFAULT 0,
  buyout_sum REAL NOT NULL DEFAULT 0.0,
  buyout_percent REAL NOT NULL DEFAULT 0.0,
  stock_count INTEGER NOT NULL DEFAULT 0,
  stock_sum REAL NOT NULL DEFAULT 0.0,
  sale_rate_days INTEGER NOT NULL DEFAULT 0,
  avg_stock_turnover_days INTEGER NOT NULL DEFAULT 0,
  lost_orders_count REAL NOT NULL DEFAULT 0.0,
  lost_buyouts_count REAL NOT NULL DEFAULT 0.0,
  avg_orders REAL NOT NULL DEFAULT 0.0,
  to_client_count INTEGER NOT NULL DEFAULT 0,
  orders_count_office INTEGER NOT NULL DEFAULT -1,
  orders_sum_office REAL NOT NULL DEFAULT -1.0,
  buyout_count_office INTEGER NOT NULL DEFAULT -1,
  buyout_sum_office REAL NOT NULL DEFAULT -1.0,
  buyout_percent_office REAL NOT NULL DEFAULT -1.0,
  stock_count_office INTEGER NOT NULL DEFAULT -1,
  stock_sum_office REAL NOT NULL DEFAULT -1.0,
  sale_rate_days_office INTEGER NOT NULL DEFAULT -1,
  avg_stock_turnover_days_office INTEGER NOT NULL DEFAULT -1,
  lost_orders_count_office REAL NOT NULL DEFAULT -1.0,
  lost_buyouts_count_office REAL NOT NULL DEFAULT -1.0,
  avg_orders_office REAL NOT NULL DEFAULT -1.0,
  to_client_count_office INTEGER NOT NULL DEFAULT -1,
  row_kind INTEGER NOT NULL DEFAULT 0,
  seller_id INTEGER NOT NULL DEFAULT 1,
  UNIQUE(date, nm_id, chrt_id, office_id, row_kind)
);
INSERT INTO stocks_sizes_offices_rebuilt ({0}, row_kind, seller_id)
SELECT {0},
       CASE WHEN chrt_id = 0 AND size_name = '<Общий по складу (nmID)>' THEN 1
            WHEN office_id = 0 AND region_name = 'Все склады (Размер)' AND office_name = '' THEN 2
            ELSE 0 END,
       seller_id
FROM stocks_sizes_offices;
DROP TABLE stocks_sizes_offices;
ALTER TABLE stocks_sizes_offices_rebuilt RENAME TO stocks_sizes_offices;
CREATE INDEX IF NOT EXISTS idx_sso_date ON stocks_sizes_offices(date);
CREATE INDEX IF NOT EXISTS idx_sso_nm ON stocks_sizes_offices(nm_id);
COMMIT;)sql";

}  // namespace

// The kind comes from a CASE whose first match wins. A row with chrt_id 0 and the product's size
// name becomes 1 whatever its office; chrt_id 55 with office_id 0, the summary region and an empty
// office name becomes 2; the same row with an office name stays 0. Call it with no transaction
// open, because SQLite refuses the script's nested BEGIN.
std::expected<void, VaultError> migrate_v16(sqlite::Connection& connection) {
  auto has_table = query_single_row(connection, has_table_sql, {}, count_reader);
  if (!has_table) return std::unexpected(std::move(has_table.error()));
  auto has_row_kind = query_single_row(connection, has_row_kind_sql, {}, count_reader);
  if (!has_row_kind) return std::unexpected(std::move(has_row_kind.error()));
  // Also makes a repeated run harmless: after one successful rebuild the column exists and nothing
  // is copied again.
  if (*has_table == 0 || *has_row_kind > 0) return {};
  // The one column list fills both {0} places, so the INSERT and the SELECT cannot drift apart in
  // order. The form is parsed at run time, and a literal brace added to the SQL would have to be
  // doubled.
  auto rebuilt = execute_statements(connection, fmt::format(fmt::runtime(rebuild_sql_form), kept_columns));
  // A failed statement, such as a copied row that breaks a NOT NULL or UNIQUE rule, leaves the
  // transaction open with the old table still in it. The result of the ROLLBACK is dropped so that
  // the caller gets the first error.
  if (!rebuilt) (void)connection.execute_batch("ROLLBACK");
  return rebuilt;
}

}  // namespace quillon::vault

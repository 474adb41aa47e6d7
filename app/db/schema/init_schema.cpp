#include "app/db/schema/init_schema.h"

#include "app/db/report_sales_days.h"
#include "app/db/schema/additive_columns.h"
#include "app/db/schema/charge_districts.h"
#include "app/db/schema/creation_batch.h"
#include "app/db/schema/ledger_deduplication.h"
#include "app/db/schema/metric_sums_tables.h"
#include "app/db/schema/product_attributes_key.h"
#include "app/db/schema/read_indexes.h"
#include "app/db/schema/report_sales_tables.h"
#include "app/db/schema/row_counts_tables.h"
#include "app/db/schema/settings_tables.h"
#include "app/db/schema/table_columns.h"
#include "app/db/seeds/constant_seeds.h"
#include "app/db/seeds/ledger_seeds.h"
#include "app/db/seeds/metric_help_seeds.h"

#include <fmt/format.h>

#include <cstdio>

namespace quillon::db {

// Each statement commits on its own: what ran before a fatal failure stays in the file.
std::expected<void, sqlite::Error> set_up_schema(sqlite::Connection& connection) {
  // Kept sums of the earlier form are built again in the new one at the next start.
  if (schema::has_column(connection, "metric_month_sums", "product_id")) {
    if (auto dropped = connection.execute_batch(schema::unpacked_month_sums_drop); !dropped) return dropped;
  }
  // A vault whose report has no kept sales yet owes them for every day of its lines; a failed
  // look-up counts as none kept, which costs only the days' sums again.
  const bool sales_kept = schema::has_table(connection, "report_sales_days").value_or(false);
  if (auto created = connection.execute_batch(schema::creation_batch()); !created) return created;
  if (!sales_kept) {
    if (auto owed = connection.execute(schema::report_sales_all_days_owed); !owed) return std::unexpected(owed.error());
  }
  if (auto watched = watch_report_sales(connection); !watched) return watched;
  if (auto seeded = connection.execute(schema::metric_sums_state_seed, {schema::metric_sums_format}); !seeded) {
    return std::unexpected(seeded.error());
  }
  // A failed de-duplication leaves the duplicates, and the open goes on.
  (void)schema::deduplicate_ledger(connection);
  if (auto accounts = seeds::seed_accounts(connection); !accounts) return accounts;
  if (auto categories = seeds::seed_categories(connection); !categories) return categories;
  schema::add_columns(connection, schema::chart_events_columns);
  // idx_ce_status only now, after an older chart_events has been given its status column.
  (void)connection.execute_batch(fmt::format(
      "{}CREATE INDEX IF NOT EXISTS idx_ce_status ON chart_events(status);", schema::event_campaigns_ddl));
  schema::add_columns(connection, schema::later_columns);
  if (auto kept = schema::keep_charge_districts(connection); !kept) return kept;
  schema::add_read_indexes(connection);
  if (auto counted = schema::keep_row_counts(connection); !counted) {
    fmt::print(stderr, "[db] kept row counts failed: {}\n", counted.error().message);
  }
  schema::ensure_product_attributes_key(connection);
  if (auto help = seeds::seed_metric_help(connection); !help) return help;
  return seeds::seed_constants(connection);
}

std::expected<void, sqlite::Error> init_schema(Database& database) { return database.with_connection(set_up_schema); }

}  // namespace quillon::db

/*
 * Holds the table definitions for constants, product attributes, planned values, the sync log,
 * metric help and chart events with their products and campaigns. Most are fixed texts; the
 * product attributes are formatted, as their table name and one column vary. Each uses IF NOT
 * EXISTS, so running them again is harmless, but a column added to a text does not reach a table
 * that already exists.
 */
#include "app/db/schema/settings_tables.h"

#include <fmt/format.h>

namespace quillon::db::schema {

// UNIQUE on key gives each constant one row, which a writer can look up or replace by key.
const std::string_view global_constants_ddl = R"sql(
CREATE TABLE IF NOT EXISTS global_constants (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key TEXT NOT NULL UNIQUE,
  value REAL NOT NULL DEFAULT 0.0,
  unit TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT ''
);
)sql";

std::string product_attributes_ddl(std::string_view name, bool with_seller_id) {
  // The seller column brings its own comma and follows one, so the list stays valid with or
  // without it: without it, the text goes straight from wb_supply_id to product_attributes_key,
  // which has to end the list and so carries no trailing comma.
  return fmt::format(R"sql(
CREATE TABLE IF NOT EXISTS {} (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nm_id INTEGER NOT NULL,
  product_name TEXT NOT NULL DEFAULT '',
  attribute_key TEXT NOT NULL,
  value REAL NOT NULL DEFAULT 0.0,
  unit TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  date TEXT NOT NULL DEFAULT '',
  wb_supply_id INTEGER NOT NULL DEFAULT 0,{}
  {}
);
)sql",
                     name, with_seller_id ? "\n  seller_id INTEGER NOT NULL DEFAULT 1," : "", product_attributes_key);
}

// Names product_attributes outright, so a table made by product_attributes_ddl under another name
// gets no indexes from this.
const std::string_view product_attributes_indexes = R"sql(
CREATE INDEX IF NOT EXISTS idx_pa_nm_key_date ON product_attributes(nm_id, attribute_key, date);
CREATE INDEX IF NOT EXISTS idx_pa_supply ON product_attributes(wb_supply_id);
)sql";

// One value a date, product and metric: writing the same three again is a conflict the writer has
// to resolve.
const std::string_view plan_values_ddl = R"sql(
CREATE TABLE IF NOT EXISTS plan_values (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  product_id INTEGER NOT NULL,
  plan_metric TEXT NOT NULL,
  value REAL NOT NULL DEFAULT 0.0,
  UNIQUE(date, product_id, plan_metric)
);
CREATE INDEX IF NOT EXISTS idx_pv_date ON plan_values(date);
)sql";

// A row starts as 'running' with no finish time, and stays so if the run ends without updating it.
const std::string_view sync_log_ddl = R"sql(
CREATE TABLE IF NOT EXISTS sync_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  started_at TEXT NOT NULL,
  finished_at TEXT,
  status TEXT NOT NULL DEFAULT 'running',
  message TEXT NOT NULL DEFAULT '',
  date_from TEXT,
  date_to TEXT,
  passes TEXT NOT NULL DEFAULT ''
);
)sql";

// The metric key is a text primary key, not a rowid alias.
const std::string_view metrics_help_ddl = R"sql(
CREATE TABLE IF NOT EXISTS metrics_help (
  metric TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  description TEXT NOT NULL,
  formula TEXT NOT NULL DEFAULT '',
  interpretation TEXT NOT NULL DEFAULT ''
);
)sql";

// idx_ce_status is created later, once an older table has been given its status column.
const std::string_view chart_events_ddl = R"sql(
CREATE TABLE IF NOT EXISTS chart_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  event_type TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'completed',
  planned_date TEXT,
  executed_date TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_ce_date ON chart_events(date);
)sql";

// The pair as key keeps a product from being tied to an event twice. SQLite applies the cascade
// only on connections where foreign keys are switched on; elsewhere, deleting an event leaves its
// rows here.
const std::string_view event_skus_ddl = R"sql(
CREATE TABLE IF NOT EXISTS event_skus (
  event_id INTEGER NOT NULL,
  nm_id INTEGER NOT NULL,
  PRIMARY KEY(event_id, nm_id),
  FOREIGN KEY(event_id) REFERENCES chart_events(id) ON DELETE CASCADE
);
)sql";

// The event's campaigns follow the same rules. advert_id refers to no table, so a campaign unknown
// to the vault is accepted.
const std::string_view event_campaigns_ddl = R"sql(
CREATE TABLE IF NOT EXISTS event_campaigns (
  event_id INTEGER NOT NULL,
  advert_id INTEGER NOT NULL,
  PRIMARY KEY(event_id, advert_id),
  FOREIGN KEY(event_id) REFERENCES chart_events(id) ON DELETE CASCADE
);
)sql";

}  // namespace quillon::db::schema

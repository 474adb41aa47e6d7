/*
 * Brings the tables of older files up to the current columns by running ALTER TABLE statements
 * from two fixed lists. set_up_schema runs the first list before it creates the index on
 * chart_events.status, and the second before the read indexes and the product_attributes rebuild,
 * so a column has to stand in the list that precedes its first use.
 */
#include "app/db/schema/additive_columns.h"

#include <fmt/format.h>

#include <cstdio>

namespace quillon::db::schema {

namespace {

// SQLite adds a NOT NULL column only with a non-null default, which the rows already stored then
// show, so old events read as 'completed'.
const std::string_view chart_events_statements[] = {
    "ALTER TABLE chart_events ADD COLUMN status TEXT NOT NULL DEFAULT 'completed'",
    "ALTER TABLE chart_events ADD COLUMN planned_date TEXT",
    "ALTER TABLE chart_events ADD COLUMN executed_date TEXT",
};

// An older file gets wb_supply_id nullable at first; the product_attributes rebuild makes it
// NOT NULL DEFAULT 0.
const std::string_view later_statements[] = {
    "ALTER TABLE product_attributes ADD COLUMN date TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE dds_transactions ADD COLUMN to_account_id INTEGER REFERENCES dds_accounts(id) ON DELETE SET NULL",
    "ALTER TABLE product_attributes ADD COLUMN wb_supply_id INTEGER DEFAULT NULL",
    "ALTER TABLE financial_reports ADD COLUMN country_name TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE financial_reports ADD COLUMN oblast_okrug_name TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE financial_reports ADD COLUMN region_name TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE financial_reports ADD COLUMN order_district TEXT",
    "ALTER TABLE sync_log ADD COLUMN passes TEXT NOT NULL DEFAULT ''",
};

}  // namespace

const std::span<const std::string_view> chart_events_columns = chart_events_statements;
const std::span<const std::string_view> later_columns = later_statements;

void add_columns(sqlite::Connection& connection, std::span<const std::string_view> statements) {
  for (std::string_view statement : statements) {
    auto added = connection.execute(statement);
    // SQLite's message goes on with the column's name, as in "duplicate column name: status", so
    // only its beginning is compared.
    if (!added && !added.error().message.starts_with("duplicate column name")) {
      fmt::print(stderr, "[db] additive column failed: {}: {}\n", statement, added.error().message);
    }
  }
}

}  // namespace quillon::db::schema

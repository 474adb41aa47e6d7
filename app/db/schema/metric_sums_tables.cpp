/*
 * Supplies the statements that create the kept sums, clear away month tables of the first form and
 * seed the state row. The drop has to run before the creation, since IF NOT EXISTS would leave a
 * table with the old columns in place. The seed runs after it, because it reads the tables just
 * created.
 */
#include "app/db/schema/metric_sums_tables.h"

namespace quillon::db::schema {

// The day tables are stored in the order of their key, so a span of dates lies together. CHECK (id
// = 1) with the primary key holds the state to a single row.
const std::string_view metric_sums_ddl = R"sql(
CREATE TABLE IF NOT EXISTS metric_day_sums (
  date TEXT NOT NULL,
  metric TEXT NOT NULL,
  total REAL NOT NULL,
  abs_total REAL NOT NULL,
  square_total REAL NOT NULL,
  rows INTEGER NOT NULL,
  PRIMARY KEY (date, metric)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS metric_month_sums (
  month TEXT NOT NULL,
  metric TEXT NOT NULL,
  cells BLOB NOT NULL,
  UNIQUE (month, metric)
);
CREATE TABLE IF NOT EXISTS weighted_day_sums (
  date TEXT NOT NULL,
  weight_metric TEXT NOT NULL,
  value_metric TEXT NOT NULL,
  weighted_total REAL NOT NULL,
  weight_total REAL NOT NULL,
  rows INTEGER NOT NULL,
  PRIMARY KEY (date, weight_metric, value_metric)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS weighted_month_sums (
  month TEXT NOT NULL,
  weight_metric TEXT NOT NULL,
  value_metric TEXT NOT NULL,
  cells BLOB NOT NULL,
  UNIQUE (month, weight_metric, value_metric)
);
CREATE TABLE IF NOT EXISTS metric_sums_state (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  format INTEGER NOT NULL,
  built_through TEXT
);
)sql";

const std::string_view unpacked_month_sums_drop =
    "DROP TABLE IF EXISTS metric_month_sums; DROP TABLE IF EXISTS weighted_month_sums;";

// All the emptiness tests are needed: the seeded NULL claims complete sums, which would be false
// with even one metric row not yet summed. A second run inserts nothing.
const std::string_view metric_sums_state_seed =
    "INSERT INTO metric_sums_state (id, format, built_through) SELECT 1, ?1, NULL "
    "WHERE NOT EXISTS (SELECT 1 FROM metric_sums_state) AND NOT EXISTS (SELECT 1 FROM normalized_metrics) "
    "AND NOT EXISTS (SELECT 1 FROM metric_day_sums) AND NOT EXISTS (SELECT 1 FROM metric_month_sums) "
    "AND NOT EXISTS (SELECT 1 FROM weighted_day_sums) AND NOT EXISTS (SELECT 1 FROM weighted_month_sums)";

}  // namespace quillon::db::schema

/*
 * Supplies the SQL behind sales sums kept per day: the tables, a one-off statement that marks the
 * days already stored, and temporary triggers that mark a day whenever its report lines change.
 * Nothing here computes a sum; days are only put on the owed list, and the rows of
 * report_sales_days are filled elsewhere. The tables have to exist before the other two texts do
 * their work, since both write report_sales_owed_days.
 */
#include "app/db/schema/report_sales_tables.h"

namespace quillon::db::schema {

// The key starts with the day, so the rows of one day lie together and can be replaced or read as
// one range.
const std::string_view report_sales_ddl = R"sql(
CREATE TABLE IF NOT EXISTS report_sales_days (
  seller_id INTEGER NOT NULL,
  day TEXT NOT NULL,
  nm_id INTEGER NOT NULL,
  revenue REAL NOT NULL,
  qty_sold INTEGER NOT NULL,
  qty_returned INTEGER NOT NULL,
  PRIMARY KEY (day, seller_id, nm_id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS report_sales_owed_days (
  day TEXT PRIMARY KEY
) WITHOUT ROWID;
)sql";

// A line's rr_dt of '2024-03-05T10:00:00' owes '2024-03-05'. DISTINCT leaves one row a day, and OR
// IGNORE passes over days already owed, so running it again adds nothing.
const std::string_view report_sales_all_days_owed =
    "INSERT OR IGNORE INTO report_sales_owed_days (day) SELECT DISTINCT substr(rr_dt, 1, 10) FROM financial_reports";

// A day already owed is not marked again: a conflict clause of the trigger's own statement would
// give way to the writing statement's, so none is relied on.
const std::string_view report_sales_marks = R"sql(
CREATE TEMP TRIGGER IF NOT EXISTS report_sales_line_added AFTER INSERT ON main.financial_reports BEGIN
  INSERT INTO report_sales_owed_days (day) SELECT substr(NEW.rr_dt, 1, 10)
    WHERE NOT EXISTS (SELECT 1 FROM report_sales_owed_days WHERE day = substr(NEW.rr_dt, 1, 10));
END;
CREATE TEMP TRIGGER IF NOT EXISTS report_sales_line_deleted AFTER DELETE ON main.financial_reports BEGIN
  INSERT INTO report_sales_owed_days (day) SELECT substr(OLD.rr_dt, 1, 10)
    WHERE NOT EXISTS (SELECT 1 FROM report_sales_owed_days WHERE day = substr(OLD.rr_dt, 1, 10));
END;
CREATE TEMP TRIGGER IF NOT EXISTS report_sales_line_changed
AFTER UPDATE OF rr_dt, nm_id, doc_type_name, quantity, ppvz_for_pay, report_type, seller_id ON main.financial_reports
BEGIN
  INSERT INTO report_sales_owed_days (day) SELECT substr(OLD.rr_dt, 1, 10)
    WHERE NOT EXISTS (SELECT 1 FROM report_sales_owed_days WHERE day = substr(OLD.rr_dt, 1, 10));
  INSERT INTO report_sales_owed_days (day) SELECT substr(NEW.rr_dt, 1, 10)
    WHERE NOT EXISTS (SELECT 1 FROM report_sales_owed_days WHERE day = substr(NEW.rr_dt, 1, 10));
END;
)sql";

}  // namespace quillon::db::schema

#include "app/db/schema/funnel_sums_tables.h"

#include <fmt/format.h>

namespace quillon::db::schema {
namespace {

// The value of the key of `row` (NEW or OLD) at the latest of its other rows (`{1}`: a condition on
// their fetch day `f.date`), NULL where none. The row itself is passed over by its id: after an
// update the table already holds it under its new key.
constexpr std::string_view other_fetch_value =
    "(SELECT b.value FROM analytics_fetch_days f CROSS JOIN analytics b ON b.date = f.date "
    "AND b.business_date = f.business_date AND b.nm_id = {0}.nm_id AND b.period = {0}.period "
    "AND b.metric = {0}.metric WHERE f.business_date = {0}.business_date AND b.id <> {0}.id{1} "
    "ORDER BY f.date DESC LIMIT 1)";

std::string value_elsewhere(std::string_view row, std::string_view condition = "") {
  return fmt::format(fmt::runtime(other_fetch_value), row, condition);
}

// Adds `keys` and `total` (SQL of `row` and of the key's other value `other`) to the cell of `row`
// where no later fetch holds its key.
std::string cell_change(std::string_view row, std::string_view keys, std::string_view total) {
  return fmt::format(
      "INSERT INTO analytics_day_sums (period, business_date, metric, keys, total) "
      "SELECT {0}.period, {0}.business_date, {0}.metric, {1}, {2} FROM (SELECT {3} AS other) "
      "WHERE {4} IS NULL "
      "ON CONFLICT (period, business_date, metric) DO UPDATE SET keys = keys + excluded.keys, "
      "total = total + excluded.total; ",
      row, keys, total, value_elsewhere(row), value_elsewhere(row, fmt::format(" AND f.date > {}.date", row)));
}

// A row that takes the latest fetch of its key replaces the value of the one before, if any.
std::string row_added() { return cell_change("NEW", "other IS NULL", "NEW.value - coalesce(other, 0)"); }

// A row that held its key's latest fetch gives way to the one before, if any.
std::string row_removed() {
  return cell_change("OLD", "-(other IS NULL)", "coalesce(other, 0) - OLD.value") +
         "DELETE FROM analytics_day_sums WHERE period = OLD.period AND business_date = OLD.business_date "
         "AND metric = OLD.metric AND keys <= 0; ";
}

}  // namespace

const std::string_view funnel_sums_tables =
    "CREATE TABLE analytics_day_sums (period TEXT NOT NULL, business_date TEXT NOT NULL, metric TEXT NOT NULL, "
    "keys INTEGER NOT NULL, total REAL NOT NULL, PRIMARY KEY (period, business_date, metric)) WITHOUT ROWID;";

// A row is its key's latest where no later fetch of its business day holds the key.
const std::string_view funnel_sums_recount[2] = {
    "DELETE FROM analytics_day_sums WHERE business_date = ?1",
    "INSERT INTO analytics_day_sums (period, business_date, metric, keys, total) "
    "  SELECT a.period, a.business_date, a.metric, count(*), sum(a.value) "
    "  FROM analytics_fetch_days f CROSS JOIN analytics a ON a.date = f.date AND a.business_date = f.business_date "
    "  WHERE f.business_date = ?1 AND NOT EXISTS (SELECT 1 FROM analytics_fetch_days e CROSS JOIN analytics b "
    "    ON b.date = e.date AND b.business_date = e.business_date AND b.nm_id = a.nm_id AND b.period = a.period "
    "    AND b.metric = a.metric WHERE e.business_date = a.business_date AND e.date > a.date) "
    "  GROUP BY a.period, a.business_date, a.metric"};

const std::string_view funnel_sums_trigger_names[3] = {"analytics_sums_added", "analytics_sums_removed",
                                                        "analytics_sums_changed"};

std::string funnel_sums_triggers() {
  return fmt::format(
      "CREATE TRIGGER analytics_sums_added AFTER INSERT ON analytics BEGIN {0}END;"
      "CREATE TRIGGER analytics_sums_removed AFTER DELETE ON analytics BEGIN {1}END;"
      "CREATE TRIGGER analytics_sums_changed AFTER UPDATE OF date, business_date, nm_id, period, metric, value "
      "ON analytics WHEN NEW.value IS NOT OLD.value OR NEW.date IS NOT OLD.date "
      "OR NEW.business_date IS NOT OLD.business_date OR NEW.nm_id IS NOT OLD.nm_id OR NEW.period IS NOT OLD.period "
      "OR NEW.metric IS NOT OLD.metric BEGIN {1}{0}END;",
      row_added(), row_removed());
}

}  // namespace quillon::db::schema

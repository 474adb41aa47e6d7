/*
 * Builds the SQL that keeps order_route_days in step with orders_geo. Two fragments, one that adds
 * an order to its route and one that takes it out, are composed into the insert, delete and update
 * triggers, while the recount derives the same figures from the rows. Both ways must use the same
 * condition and key, or a recounted day would differ from a triggered one.
 */
#include "app/db/schema/order_routes_tables.h"

#include <fmt/format.h>

namespace quillon::db::schema {
namespace {

// The condition of a counted order, of `row` (NEW or OLD).
constexpr std::string_view counted_order = "{0}.is_cancel = 0 AND ({0}.country_name = 'Россия' OR {0}.country_name = '')";

// The key of the route of `row`.
constexpr std::string_view route_of =
    "date = {0}.date AND nm_id = {0}.nm_id AND warehouse = {0}.warehouse AND oblast_okrug_name = {0}.oblast_okrug_name";

std::string counted(std::string_view row) { return fmt::format(fmt::runtime(counted_order), row); }

std::string route(std::string_view row) { return fmt::format(fmt::runtime(route_of), row); }

std::string order_added() {
  return fmt::format(
      "INSERT INTO order_route_days (date, nm_id, warehouse, oblast_okrug_name, orders) "
      "SELECT NEW.date, NEW.nm_id, NEW.warehouse, NEW.oblast_okrug_name, 1 WHERE {} "
      "ON CONFLICT (date, nm_id, warehouse, oblast_okrug_name) DO UPDATE SET orders = orders + 1; ",
      counted("NEW"));
}

// Takes out an order only if it had been counted. A route of 3 orders drops to 2; one of 1 drops
// to 0 and its row is deleted.
std::string order_removed() {
  return fmt::format(
      "UPDATE order_route_days SET orders = orders - 1 WHERE {0} AND {1}; "
      "DELETE FROM order_route_days WHERE {0} AND orders <= 0; ",
      route("OLD"), counted("OLD"));
}

}  // namespace

// Without IF NOT EXISTS, this fails where the table already exists.
const std::string_view order_routes_tables =
    "CREATE TABLE order_route_days (date TEXT NOT NULL, nm_id INTEGER NOT NULL, warehouse TEXT NOT NULL, "
    "oblast_okrug_name TEXT NOT NULL, orders INTEGER NOT NULL, "
    "PRIMARY KEY (date, nm_id, warehouse, oblast_okrug_name)) WITHOUT ROWID;";

// Run in this order: the insert would hit the primary key if the day's old rows were still there.
const std::string_view order_routes_recount[2] = {
    "DELETE FROM order_route_days WHERE date = ?1",
    "INSERT INTO order_route_days (date, nm_id, warehouse, oblast_okrug_name, orders) "
    "  SELECT date, nm_id, warehouse, oblast_okrug_name, count(*) FROM orders_geo "
    "  WHERE date = ?1 AND is_cancel = 0 AND (country_name = 'Россия' OR country_name = '') "
    "  GROUP BY date, nm_id, warehouse, oblast_okrug_name"};

const std::string_view order_routes_trigger_names[3] = {"order_routes_added", "order_routes_removed",
                                                        "order_routes_moved"};

// An update removes the OLD route, then adds the NEW one, each under its own condition, so a
// cancellation only subtracts. SQLite runs the delete trigger for rows that INSERT OR REPLACE
// displaces only when recursive_triggers is on.
std::string order_routes_triggers() {
  return fmt::format(
      "CREATE TRIGGER order_routes_added AFTER INSERT ON orders_geo BEGIN {0}END;"
      "CREATE TRIGGER order_routes_removed AFTER DELETE ON orders_geo BEGIN {1}END;"
      "CREATE TRIGGER order_routes_moved AFTER UPDATE OF date, nm_id, warehouse, oblast_okrug_name, is_cancel, "
      "country_name ON orders_geo BEGIN {1}{0}END;",
      order_added(), order_removed());
}

}  // namespace quillon::db::schema

#include "app/db/schema/row_counts_tables.h"

#include "app/db/schema/funnel_sums_tables.h"
#include "app/db/schema/order_routes_tables.h"
#include "app/db/schema/table_columns.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"

namespace quillon::db::schema {
namespace {

constexpr std::string_view stock_size_counts =
    "CREATE TABLE stock_size_day_rows (date TEXT PRIMARY KEY, rows INTEGER NOT NULL) WITHOUT ROWID;"
    "INSERT INTO stock_size_day_rows (date, rows) SELECT date, count(*) FROM stocks_sizes_offices GROUP BY date;";

constexpr std::string_view stock_size_triggers =
    "CREATE TRIGGER stock_size_rows_added AFTER INSERT ON stocks_sizes_offices BEGIN "
    "  INSERT INTO stock_size_day_rows (date, rows) VALUES (NEW.date, 1) "
    "  ON CONFLICT (date) DO UPDATE SET rows = rows + 1; "
    "END;"
    "CREATE TRIGGER stock_size_rows_removed AFTER DELETE ON stocks_sizes_offices BEGIN "
    "  UPDATE stock_size_day_rows SET rows = rows - 1 WHERE date = OLD.date; "
    "  DELETE FROM stock_size_day_rows WHERE date = OLD.date AND rows <= 0; "
    "END;"
    "CREATE TRIGGER stock_size_rows_moved AFTER UPDATE OF date ON stocks_sizes_offices BEGIN "
    "  UPDATE stock_size_day_rows SET rows = rows - 1 WHERE date = OLD.date; "
    "  DELETE FROM stock_size_day_rows WHERE date = OLD.date AND rows <= 0; "
    "  INSERT INTO stock_size_day_rows (date, rows) VALUES (NEW.date, 1) "
    "  ON CONFLICT (date) DO UPDATE SET rows = rows + 1; "
    "END;";

// The key of `row` (NEW or OLD) at another fetch of its business day: each fetch day of the business
// day, then the key's row of that fetch through the table's unique key (the CROSS JOIN keeps that
// order, which a scan of the product's rows would otherwise replace).
constexpr std::string_view key_elsewhere =
    "EXISTS (SELECT 1 FROM analytics_fetch_days f CROSS JOIN analytics b ON b.date = f.date "
    "AND b.business_date = f.business_date AND b.nm_id = {0}.nm_id AND b.period = {0}.period "
    "AND b.metric = {0}.metric WHERE f.business_date = {0}.business_date AND f.date <> {0}.date)";

// What a row brings and takes, as the triggers' statements about NEW and OLD.
std::string row_added() {
  return fmt::format(
      "INSERT INTO analytics_fetch_days (business_date, date, rows) VALUES (NEW.business_date, NEW.date, 1) "
      "ON CONFLICT (business_date, date) DO UPDATE SET rows = rows + 1; "
      "INSERT INTO analytics_day_keys (business_date, keys) SELECT NEW.business_date, 1 WHERE NOT {} "
      "ON CONFLICT (business_date) DO UPDATE SET keys = keys + 1; ",
      fmt::format(fmt::runtime(key_elsewhere), "NEW"));
}

std::string row_removed() {
  return fmt::format(
      "UPDATE analytics_fetch_days SET rows = rows - 1 WHERE business_date = OLD.business_date AND date = OLD.date; "
      "DELETE FROM analytics_fetch_days WHERE business_date = OLD.business_date AND date = OLD.date AND rows <= 0; "
      "UPDATE analytics_day_keys SET keys = keys - 1 WHERE business_date = OLD.business_date AND NOT {}; "
      "DELETE FROM analytics_day_keys WHERE business_date = OLD.business_date AND keys <= 0; ",
      fmt::format(fmt::runtime(key_elsewhere), "OLD"));
}

constexpr std::string_view analytics_counts =
    "CREATE TABLE analytics_fetch_days (business_date TEXT NOT NULL, date TEXT NOT NULL, rows INTEGER NOT NULL, "
    "PRIMARY KEY (business_date, date)) WITHOUT ROWID;"
    "CREATE TABLE analytics_day_keys (business_date TEXT PRIMARY KEY, keys INTEGER NOT NULL) WITHOUT ROWID;"
    "INSERT INTO analytics_fetch_days (business_date, date, rows) "
    "  SELECT business_date, date, count(*) FROM analytics GROUP BY date, business_date;"
    // Each row of a business day's first fetch is a key of its own; a later fetch's row only
    // where no earlier fetch holds its key.
    "INSERT INTO analytics_day_keys (business_date, keys) SELECT a.business_date, count(*) "
    "  FROM analytics_fetch_days f JOIN analytics a ON a.date = f.date AND a.business_date = f.business_date "
    "  WHERE f.date = (SELECT min(date) FROM analytics_fetch_days g WHERE g.business_date = f.business_date) "
    "  OR NOT EXISTS (SELECT 1 FROM analytics_fetch_days e CROSS JOIN analytics b ON b.date = e.date "
    "    AND b.business_date = e.business_date AND b.nm_id = a.nm_id AND b.period = a.period AND b.metric = a.metric "
    "    WHERE e.business_date = a.business_date AND e.date < a.date) "
    "  GROUP BY a.business_date;";

std::string analytics_triggers() {
  return fmt::format(
      "CREATE TRIGGER analytics_rows_added AFTER INSERT ON analytics BEGIN {0}END;"
      "CREATE TRIGGER analytics_rows_removed AFTER DELETE ON analytics BEGIN {1}END;"
      "CREATE TRIGGER analytics_rows_moved AFTER UPDATE OF date, business_date, nm_id, period, metric ON analytics "
      "BEGIN {1}{0}END;",
      row_added(), row_removed());
}

// A table's counts and the triggers that keep them.
struct KeptCounts {
  std::string_view counted;
  std::vector<std::string_view> tables;
  std::vector<std::string_view> triggers;
  std::string tables_ddl;  // creates the tables and counts the rows
  std::string triggers_ddl;

  static const std::vector<KeptCounts>& all() {
    static const std::vector<KeptCounts> kept{
        {"stocks_sizes_offices",
         {"stock_size_day_rows"},
         {"stock_size_rows_added", "stock_size_rows_removed", "stock_size_rows_moved"},
         std::string(stock_size_counts),
         std::string(stock_size_triggers)},
        {"analytics",
         {"analytics_fetch_days", "analytics_day_keys", "analytics_day_sums"},
         {"analytics_rows_added", "analytics_rows_removed", "analytics_rows_moved", funnel_sums_trigger_names[0],
          funnel_sums_trigger_names[1], funnel_sums_trigger_names[2]},
         std::string(analytics_counts) + std::string(funnel_sums_tables),
         analytics_triggers() + funnel_sums_triggers()},
        {"orders_geo",
         {"order_route_days"},
         {order_routes_trigger_names[0], order_routes_trigger_names[1], order_routes_trigger_names[2]},
         std::string(order_routes_tables),
         order_routes_triggers()},
    };
    return kept;
  }
};

std::string drop_triggers(const KeptCounts& counts) {
  std::string drop;
  for (std::string_view trigger : counts.triggers) drop += fmt::format("DROP TRIGGER IF EXISTS {};", trigger);
  return drop;
}

std::expected<bool, sqlite::Error> all_present(sqlite::Connection& connection, const KeptCounts& counts) {
  for (std::string_view table : counts.tables) {
    auto present = has_table(connection, table);
    if (!present || !*present) return present;
  }
  // A trigger of an earlier form (one that scanned the product's rows) is made again too.
  for (std::string_view trigger : counts.triggers) {
    auto found = connection.query_rows("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?1", {trigger},
                                       sqlite::first_column<std::string>);
    if (!found) return std::unexpected(found.error());
    if (found->empty() || counts.triggers_ddl.find(found->front()) == std::string::npos) return false;
  }
  return true;
}

// Creates the counts and their triggers by `ddl` where one of them is missing or of another form, in
// one transaction:
// a rebuild of the counted table (a migration that copies it into a new one) drops its triggers,
// and the counts are then made again from its rows.
std::expected<void, sqlite::Error> keep_where_missing(sqlite::Connection& connection, const KeptCounts& counts) {
  auto present = all_present(connection, counts);
  if (!present) return std::unexpected(present.error());
  if (*present) return {};
  auto transaction = sqlite::Transaction::begin_deferred(connection);
  if (!transaction) return std::unexpected(transaction.error());
  std::string drop = drop_triggers(counts);
  for (std::string_view table : counts.tables) drop += fmt::format("DROP TABLE IF EXISTS {};", table);
  if (auto dropped = connection.execute_batch(drop); !dropped) return dropped;
  if (auto created = connection.execute_batch(counts.tables_ddl); !created) return created;
  if (auto created = connection.execute_batch(counts.triggers_ddl); !created) return created;
  return transaction->commit();
}

}  // namespace

std::expected<void, sqlite::Error> keep_row_counts(sqlite::Connection& connection) {
  for (const KeptCounts& counts : KeptCounts::all()) {
    if (auto kept = keep_where_missing(connection, counts); !kept) return kept;
  }
  return {};
}

std::expected<void, sqlite::Error> empty_counted_table(sqlite::Connection& connection, std::string_view table) {
  const auto& all = KeptCounts::all();
  const auto counts = std::ranges::find(all, table, &KeptCounts::counted);
  const std::string empty = fmt::format("DELETE FROM {};", table);
  if (counts == all.end()) return connection.execute_batch(empty);
  auto present = all_present(connection, *counts);
  if (!present) return std::unexpected(present.error());
  if (!*present) return connection.execute_batch(empty);
  std::string batch = drop_triggers(*counts) + empty;
  for (std::string_view counted : counts->tables) batch += fmt::format("DELETE FROM {};", counted);
  if (auto emptied = connection.execute_batch(batch); !emptied) return emptied;
  return connection.execute_batch(counts->triggers_ddl);
}

}  // namespace quillon::db::schema

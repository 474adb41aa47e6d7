// The orders' routes kept by triggers: after inserts, upserts, deletions and changes of each column
// of an order's route and of the condition it is counted by, and made at the open that finds them or
// one of their triggers missing and counted from the rows, they equal a grouping of the counted
// orders; the orders emptied at once take them with them.

#include "app/db/schema/order_routes_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/db/open.h"
#include "app/db/owed_row_counts.h"
#include "app/db/schema/row_counts_tables.h"
#include "tests/app/db/db_test_support.h"

namespace quillon::db::test {
namespace {

std::vector<std::string> kept(Database& database) {
  return rows(database,
              "SELECT date, nm_id, warehouse, oblast_okrug_name, orders FROM order_route_days ORDER BY 1, 2, 3, 4");
}

std::vector<std::string> grouped(Database& database) {
  return rows(database,
              "SELECT date, nm_id, warehouse, oblast_okrug_name, count(*) FROM orders_geo WHERE is_cancel = 0 "
              "AND (country_name = 'Россия' OR country_name = '') GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4");
}

void run(Database& database, std::string_view sql) {
  ASSERT_TRUE(database.with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(sql); }))
      << sql;
}

// Orders of one route, another country, no country, cancelled and of another day; an upsert that
// cancels one; then each column of the route and of the condition changed, a change of none, and
// deletions.
constexpr std::string_view writes[] = {
    "INSERT INTO orders_geo (date, nm_id, srid, is_cancel, warehouse, country_name, oblast_okrug_name) VALUES "
    "('2024-03-01', 1, 'a', 0, 'Коледино', 'Россия', 'ЦФО'), ('2024-03-01', 1, 'b', 0, 'Коледино', 'Россия', 'ЦФО'), "
    "('2024-03-01', 1, 'c', 0, 'Коледино', '', 'ЦФО'), ('2024-03-01', 1, 'd', 0, 'Коледино', 'Беларусь', 'ЦФО'), "
    "('2024-03-01', 1, 'e', 1, 'Коледино', 'Россия', 'ЦФО'), ('2024-03-02', 2, 'f', 0, 'Казань', 'Россия', 'ПФО')",
    "INSERT INTO orders_geo (date, nm_id, srid, is_cancel, warehouse, country_name, oblast_okrug_name) VALUES "
    "('2024-03-01', 1, 'a', 1, 'Коледино', 'Россия', 'ЦФО') ON CONFLICT (srid) DO UPDATE SET is_cancel = excluded.is_cancel",
    "UPDATE orders_geo SET is_cancel = 0 WHERE srid = 'e'",
    "UPDATE orders_geo SET country_name = 'Россия' WHERE srid = 'd'",
    "UPDATE orders_geo SET country_name = 'Казахстан' WHERE srid = 'c'",
    "UPDATE orders_geo SET date = '2024-03-02' WHERE srid = 'b'",
    "UPDATE orders_geo SET nm_id = 2 WHERE srid = 'e'",
    "UPDATE orders_geo SET warehouse = 'Казань' WHERE srid = 'e'",
    "UPDATE orders_geo SET oblast_okrug_name = 'ПФО' WHERE srid = 'e'",
    "UPDATE orders_geo SET total_price = 5, region_name = 'Москва'",
    "DELETE FROM orders_geo WHERE srid IN ('f', 'c')",
    "DELETE FROM orders_geo WHERE date = '2024-03-02'",
};

TEST(OrderRoutes, TheTriggersKeepWhatAGroupingOfTheCountedOrdersGives) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  for (std::string_view write : writes) {
    run(**database, write);
    EXPECT_EQ(kept(**database), grouped(**database)) << write;
  }
  EXPECT_EQ(kept(**database), (std::vector<std::string>{"2024-03-01|1|Коледино|ЦФО|1", "2024-03-01|2|Казань|ПФО|1"}));
}

// A vault of an earlier version, and one whose orders a migration rebuilt (which drops their
// triggers), while orders came.
TEST(OrderRoutes, AnOpenThatFindsThemOrATriggerMissingCountsTheOrders) {
  for (std::string_view missing : {
           "DROP TABLE order_route_days; DROP TRIGGER order_routes_added; DROP TRIGGER order_routes_removed; "
           "DROP TRIGGER order_routes_moved",
           "DROP TRIGGER order_routes_added",
       }) {
    TempFolder folder;
    const auto path = folder.path() / "primary.db";
    auto database = open_or_fail(path);
    ASSERT_TRUE(database);
    run(*database, missing);
    run(*database, writes[0]);
    database.reset();
    database = open_or_fail(path);
    ASSERT_TRUE(database);
    // Owed until counted; what is written before is counted too.
    EXPECT_FALSE(database->with_connection([](sqlite::Connection& connection) {
      return schema::row_counts_kept(connection, "order_route_days");
    }).value_or(true));
    run(*database, writes[2]);
    auto counted = count_owed_rows(*database);
    ASSERT_TRUE(counted && *counted) << missing;
    EXPECT_EQ(kept(*database), grouped(*database)) << missing;
    for (std::string_view write : {writes[5], writes[10]}) {
      run(*database, write);
      EXPECT_EQ(kept(*database), grouped(*database)) << missing << "\n" << write;
    }
  }
}

TEST(OrderRoutes, TheOrdersEmptiedAtOnceEmptyTheRoutesAndKeepCounting) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  run(**database, writes[0]);
  ASSERT_TRUE((*database)->with_connection(
      [](sqlite::Connection& connection) { return schema::empty_counted_table(connection, "orders_geo"); }));
  EXPECT_EQ(integer(**database, "SELECT count(*) FROM orders_geo"), 0);
  EXPECT_TRUE(kept(**database).empty());
  for (std::string_view write : {writes[0], writes[2], writes[11]}) {
    run(**database, write);
    EXPECT_EQ(kept(**database), grouped(**database)) << write;
  }
  EXPECT_FALSE(kept(**database).empty());
}

}  // namespace
}  // namespace quillon::db::test

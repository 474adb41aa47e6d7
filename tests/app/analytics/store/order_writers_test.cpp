// The two order tables' replacements: rows under their srids, moved srids, and old rows that
// survive a refused row or a caller's rollback.

#include "app/analytics/store/order_writers.h"

#include <vector>

#include <gtest/gtest.h>

#include "core/sqlite/transaction.h"
#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics::test {
namespace {

using Geo = std::vector<OrderGeoRow>;
using Orders = std::vector<OrderRow>;

// Leaves the remaining fields at the defaults of OrderGeoRow. The srid is a required argument
// because it is what tells one stored row from another.
OrderGeoRow geo(std::string date, std::int64_t nm_id, std::string srid) {
  OrderGeoRow row;
  row.date = std::move(date);
  row.nm_id = nm_id;
  row.srid = std::move(srid);
  row.total_price = 10;
  return row;
}

// Takes no srid, unlike geo(): the tests of this table tell its rows apart by date and product.
OrderRow order(std::string date, std::int64_t nm_id, bool cancelled = false) {
  OrderRow row;
  row.date = std::move(date);
  row.nm_id = nm_id;
  row.quantity = 1;
  row.is_cancel = cancelled;
  return row;
}

TEST_F(AnalyticsStoreTest, GeoRowsAreStoredUnderTheirOwnSrids) {
  // The three rows agree in date and product and differ in srid alone. A key made of date and
  // product would merge them, and both the returned count and the table would show 1 instead of 3.
  EXPECT_EQ(ok(replace_orders_geo_range(db(), "2024-05-01", "2024-05-01",
                                        Geo{geo("2024-05-01", 123456, "s1"), geo("2024-05-01", 123456, "s2"),
                                            geo("2024-05-01", 123456, "s3")})),
            3);
  EXPECT_EQ(rows("SELECT srid FROM orders_geo ORDER BY srid"), (std::vector<std::string>{"s1", "s2", "s3"}));
  // The same day is replaced again, so s1 to s3 go and s4 is all that is left. The negative
  // product id is stored like any other.
  EXPECT_EQ(ok(replace_orders_geo_range(db(), "2024-05-01", "2024-05-01", Geo{geo("2024-05-01", -5, "s4")})), 1);
  EXPECT_EQ(rows("SELECT srid FROM orders_geo"), std::vector<std::string>{"s4"});
}

TEST_F(AnalyticsStoreTest, GeoRowOfAStoredSridIsMovedNotDuplicated) {
  // The stored day lies outside the range replaced next, so deleting that range does not remove
  // s1. The later write has to find the old row by its srid.
  ok(replace_orders_geo_range(db(), "2024-04-20", "2024-04-20", Geo{geo("2024-04-20", 1, "s1")}));
  auto moved = geo("2024-05-01", 2, "s1");
  moved.is_cancel = true;
  moved.region_name = "Москва";
  // One row is counted and one row remains. It carries the new date, product, cancel flag and
  // region, with nothing left of the row of 2024-04-20.
  EXPECT_EQ(ok(replace_orders_geo_range(db(), "2024-05-01", "2024-05-01", Geo{moved})), 1);
  EXPECT_EQ(rows("SELECT date, nm_id, srid, is_cancel, region_name FROM orders_geo"),
            std::vector<std::string>{"2024-05-01|2|s1|1|Москва"});
}

TEST_F(AnalyticsStoreTest, EmptyDayReplacementDeletesThatDayOnly) {
  // Cancelled orders are stored too, with their flag; product 2 reads back as "2|1".
  ok(replace_orders_for_date(db(), "2024-05-01", Orders{order("2024-05-01", 1), order("2024-05-01", 2, true)}));
  ok(replace_orders_for_date(db(), "2024-05-02", Orders{order("2024-05-02", 3)}));
  EXPECT_EQ(rows("SELECT nm_id, is_cancel FROM orders WHERE date = '2024-05-01' ORDER BY nm_id"),
            (std::vector<std::string>{"1|0", "2|1"}));
  // An empty list is a valid replacement meaning that the day has no orders. Returning early on
  // empty input would leave the two old rows in place.
  ok(replace_orders_for_date(db(), "2024-05-01", Orders{}));
  EXPECT_EQ(rows("SELECT date FROM orders"), std::vector<std::string>{"2024-05-02"});
}

// A trigger refuses the second new row of each replacement.
TEST_F(AnalyticsStoreTest, RefusedRowLeavesTheOldRowsOfTheReplacement) {
  // The first rows are stored before the triggers exist, and none of them has product 99.
  ok(replace_orders_for_date(db(), "2024-05-01", Orders{order("2024-05-01", 1), order("2024-05-01", 2)}));
  ok(replace_orders_geo_range(db(), "2024-05-01", "2024-05-02", Geo{geo("2024-05-01", 1, "a"), geo("2024-05-02", 2, "b")}));
  refuse_inserts("orders", "NEW.nm_id = 99");
  refuse_inserts("orders_geo", "NEW.nm_id = 99");
  // Whole rows are kept, ids included, so that old rows deleted and written again under new ids
  // would count as a change.
  const auto before = rows("SELECT * FROM orders ORDER BY id");
  const auto geo_before = rows("SELECT * FROM orders_geo ORDER BY id");

  // Product 7 is acceptable and comes before the refused 99. Finding the table unchanged
  // afterwards shows that the row of 7 was undone along with the removal of the old ones.
  const auto day = replace_orders_for_date(db(), "2024-05-01", Orders{order("2024-05-01", 7), order("2024-05-01", 99)});
  ASSERT_FALSE(day);
  EXPECT_EQ(day.error().message, "refused");
  // The range covers both stored days while the new rows fall on the first, so the old row of
  // 2024-05-02 must come back as well.
  const auto range = replace_orders_geo_range(db(), "2024-05-01", "2024-05-02",
                                              Geo{geo("2024-05-01", 7, "c"), geo("2024-05-01", 99, "d")});
  ASSERT_FALSE(range);
  EXPECT_EQ(range.error().message, "refused");

  EXPECT_EQ(rows("SELECT * FROM orders ORDER BY id"), before);
  EXPECT_EQ(rows("SELECT * FROM orders_geo ORDER BY id"), geo_before);
}

TEST_F(AnalyticsStoreTest, ReplacementsInsideARolledBackTransactionChangeNothing) {
  ok(replace_orders_for_date(db(), "2024-05-01", Orders{order("2024-05-01", 1)}));
  ok(replace_orders_geo_range(db(), "2024-05-01", "2024-05-01", Geo{geo("2024-05-01", 1, "a")}));
  const auto before = rows("SELECT * FROM orders");
  const auto geo_before = rows("SELECT * FROM orders_geo");

  ok(db().with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    // SQLite refuses a BEGIN inside an open transaction, so the replacements below must work
    // within this one and must not commit it.
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    ok(replace_orders_for_date(connection, "2024-05-01", Orders{order("2024-05-01", 2)}));
    ok(replace_orders_geo_range(connection, "2024-05-01", "2024-05-01", Geo{geo("2024-05-01", 2, "b")}));
    // Read on the same connection, the new row has already taken the place of the old one. Without
    // this check, replacements that did nothing would pass the comparisons at the end.
    EXPECT_EQ(db::test::rows(connection, "SELECT nm_id FROM orders"), std::vector<std::string>{"2"});
    return {};  // leaving the guard rolls the caller's transaction back
  }));

  // The replacements reported success, yet their changes ended with the caller's transaction: the
  // caller decides what is kept.
  EXPECT_EQ(rows("SELECT * FROM orders"), before);
  EXPECT_EQ(rows("SELECT * FROM orders_geo"), geo_before);
}

}  // namespace
}  // namespace quillon::analytics::test

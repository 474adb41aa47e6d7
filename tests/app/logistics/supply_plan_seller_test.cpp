// The supply plan on a small seller's whole vault, against the plan of the reads before the orders
// had an index of their routes: every route of the window in table order and the orders per
// warehouse grouped in SQL, for a week, a month and the whole range.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/logistics/logistics_period.h"
#include "app/logistics/supply_plan.h"
#include "core/json/json.h"
#include "core/sqlite/record_row.h"
#include "core/text/text_pool.h"
#include "tests/app/support/seller_vault_fixture.h"

namespace quillon::logistics {
namespace {

// Rebuilds the supply plan from two plain queries over orders_geo and demands that the plan the
// application serves is identical, byte for byte, when written as JSON. For each window the routes
// become demand and the grouped counts choose a warehouse per district; stock, names and the
// district map come from the application's own reads. The comparison therefore covers how orders
// are read and counted, not the planning rules, which both sides share.
constexpr std::string_view routes_in_table_order_sql =
    "SELECT nm_id, warehouse, oblast_okrug_name FROM orders_geo "
    "WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0 AND (country_name = 'Россия' OR country_name = '') "
    "ORDER BY id";

// The sort is part of the expectation: the counts are compared as a whole list, so equal counts
// must come by warehouse name.
constexpr std::string_view grouped_warehouse_orders_sql =
    "SELECT warehouse, COUNT(*) AS orders FROM orders_geo "
    "WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0 AND warehouse <> '' "
    "GROUP BY warehouse ORDER BY orders DESC, warehouse ASC";

// The routes of the window in table order, their texts kept in `texts`.
std::vector<analytics::OrderRouteRow> routes_in_table_order(db::Database& database, const LogisticsPeriod& period,
                                                            text::TextPool& texts) {
  auto rows = database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(
        routes_in_table_order_sql, {period.from, period.to},
        [&](const sqlite::Row& row) -> std::expected<analytics::OrderRouteRow, sqlite::Error> {
          // SQLite's text is valid only until the next row is read, so both names go into the pool
          // before the row is left.
          return analytics::OrderRouteRow{row.get<std::int64_t>(0).value(), texts.kept(row.get<std::string_view>(1).value()),
                                          texts.kept(row.get<std::string_view>(2).value())};
        });
  });
  // A failed read is reported and gives an empty list; the later check for a non-empty plan then
  // ends the test.
  EXPECT_TRUE(rows) << rows.error().message;
  return rows.value_or(std::vector<analytics::OrderRouteRow>{});
}

template <class Row>
std::vector<Row> rows_of(db::Database& database, std::string_view sql, const LogisticsPeriod& period) {
  auto rows = database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {period.from, period.to}, sqlite::read_record<Row>);
  });
  EXPECT_TRUE(rows) << rows.error().message;
  return rows.value_or(std::vector<Row>{});
}

TEST(SellerSupplyPlan, ThePlanIsThatOfTheRoutesInTableOrderAndTheGroupedCounts) {
  const auto& vault = app::test::small_seller_vault();
  ASSERT_TRUE(vault.state) << vault.error;
  db::Database& database = *vault.state->db;
  // A week, a month, and one day more than the vault's day count, to take in its whole range.
  for (const std::uint32_t days : {7u, 30u, static_cast<std::uint32_t>(vault.days + 1)}) {
    const auto period = logistics_period(days, "windowDays").value();
    // The routes and the orders made from them point into this pool, so it must outlive both.
    text::TextPool texts;
    const auto routes = routes_in_table_order(database, period, texts);
    const auto counts = rows_of<analytics::WarehouseOrdersRow>(database, grouped_warehouse_orders_sql, period);
    EXPECT_EQ(analytics::count_orders_by_warehouse(database, period.from, period.to).value(), counts) << days;
    std::vector<DemandOrder> orders;
    for (const analytics::OrderRouteRow& route : routes) orders.push_back({route.oblast_okrug_name, route.nm_id});
    const auto stock = analytics::list_latest_product_stock(database).value();
    const auto names = analytics::list_known_sku_names(database).value();
    const auto warehouses = read_warehouse_district_map(database).value();
    const auto warehouse_of_district = busiest_warehouses(counts, warehouses);
    const SupplyPlan expected = build_supply_plan({orders, stock, names, warehouse_of_district, days});
    // Without this, two empty plans would count as a match.
    ASSERT_FALSE(expected.rows.empty()) << days;

    const auto got = get_supply_plan(days, *vault.state);
    ASSERT_TRUE(got) << got.error();
    // The two fallbacks differ so that a failure to write both plans cannot pass as equality.
    EXPECT_EQ(json::write(*got).value_or("got"), json::write(expected).value_or("expected")) << days;
  }
}

}  // namespace
}  // namespace quillon::logistics

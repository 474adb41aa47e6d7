// The orders' routes read from their counts kept per day, against the read of a row per order that
// the logistics page made before them, kept here as the oracle: spread into their orders, the
// routes are those rows in the same order, and the localization report with a simulation, the
// route breakdown, the supply plan and the stockout figures of both are the same. For a week, a
// month and the whole range, on a small set of orders as orders are written, changed and deleted,
// and on a small seller's whole vault; without the kept counts the read gives the rows themselves.

#include "app/analytics/reads/logistics_queries.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/db/schema/read_indexes.h"
#include "app/logistics/localization.h"
#include "app/logistics/logistics_period.h"
#include "app/logistics/overspend.h"
#include "app/logistics/stockout.h"
#include "app/logistics/supply_plan.h"
#include "core/json/json.h"
#include "core/sqlite/kept_text.h"
#include "tests/app/logistics/logistics_test_support.h"
#include "tests/app/support/seller_vault_fixture.h"

namespace quillon::logistics {
namespace {

using analytics::OrderRouteRow;

constexpr std::string_view rows_sql =
    "SELECT nm_id, warehouse, oblast_okrug_name FROM orders_geo "
    "WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0 AND (country_name = 'Россия' OR country_name = '')";

// A row per order of the period, as the index walk gives them.
analytics::OrderRoutes rows_of_orders(db::Database& database, const LogisticsPeriod& period) {
  analytics::OrderRoutes routes;
  auto read = database.with_connection([&](sqlite::Connection& connection) {
    return connection.visit_rows(
        rows_sql, {period.from, period.to},
        [&](const sqlite::Row& row) -> std::expected<OrderRouteRow, sqlite::Error> {
          return OrderRouteRow{row.get<std::int64_t>(0).value(), sqlite::kept_text(row, 1, routes.texts).value(),
                               sqlite::kept_text(row, 2, routes.texts).value()};
        },
        [&](const OrderRouteRow& route) { routes.rows.push_back(route); });
  });
  EXPECT_TRUE(read) << read.error().message;
  return routes;
}

// Each order of `routes` as "nm_id warehouse → district", in their order.
std::vector<std::string> spread(std::span<const OrderRouteRow> routes) {
  std::vector<std::string> orders;
  for (const OrderRouteRow& route : routes) {
    orders.insert(orders.end(), route.orders,
                  fmt::format("{} {} → {}", route.nm_id, route.warehouse, route.oblast_okrug_name));
  }
  return orders;
}

template <class Value>
std::string json_of(const Value& value) {
  return json::write(value).value_or("not written");
}

// What the logistics pages show of `routes`, as JSON, one line each.
std::vector<std::string> figures_of(db::Database& database, std::span<const OrderRouteRow> routes,
                                    const LogisticsPeriod& period, std::uint32_t days) {
  const auto warehouses = read_warehouse_district_map(database).value();
  const auto abc_classes = analytics::list_abc_classes(database).value();
  const auto names = analytics::list_known_sku_names(database).value();
  const LocalizationLookups lookups{warehouses, abc_classes, names};
  const LocalizationReport report = compute_localization_index(routes, lookups, "", period.from, period.to);
  std::vector<std::string> figures{json_of(report)};
  if (!routes.empty()) {
    const SimulationInput lines[] = {{routes.back().nm_id, "Коледино", 7}, {routes.front().nm_id, "Казань", 3}};
    figures.push_back(json_of(simulate_localization_impact(routes, lookups, lines, 60.0, days)));
  }
  for (const RouteCell& cell : report.heatmap) {
    figures.push_back(json_of(break_down_route(routes, warehouses, cell.warehouse_fo, cell.destination_fo, "", "")));
  }

  std::vector<DemandOrder> demand;
  std::vector<ShippedOrder> shipped;
  for (const OrderRouteRow& route : routes) {
    demand.push_back({route.oblast_okrug_name, route.nm_id, route.orders});
    shipped.push_back({route.warehouse, route.nm_id, route.orders});
  }
  const auto counts = analytics::count_orders_by_warehouse(database, period.from, period.to).value();
  const auto stock = analytics::list_latest_product_stock(database).value();
  const auto warehouse_of_district = busiest_warehouses(counts, warehouses);
  figures.push_back(json_of(build_supply_plan({demand, stock, names, warehouse_of_district, days})));
  const auto office_stock = analytics::sum_stock_by_sku_and_office(database).value();
  figures.push_back(json_of(evaluate_stockouts(office_stock, shipped, days)));
  return figures;
}

// The read against the oracle for each period; answers whether some period's read had fewer rows
// than orders (each day's orders of a route in one).
bool expect_the_rows_figures(db::Database& database, std::span<const std::uint32_t> periods) {
  bool grouped = false;
  for (const std::uint32_t days : periods) {
    const auto period = logistics_period(days, "windowDays").value();
    const analytics::OrderRoutes rows = rows_of_orders(database, period);
    const auto kept = analytics::list_order_routes(database, period.from, period.to);
    if (!kept) {
      ADD_FAILURE() << kept.error().message;
      continue;
    }
    EXPECT_EQ(spread(kept->rows), spread(rows.rows)) << days;
    EXPECT_EQ(figures_of(database, kept->rows, period, days), figures_of(database, rows.rows, period, days)) << days;
    grouped = grouped || kept->rows.size() < rows.rows.size();
  }
  return grouped;
}

class KeptRoutesTest : public test::LogisticsTest {
 protected:
  KeptRoutesTest() {
    // The vault as the opens after its migrations find it, the index of the orders' routes made
    // again, whose walk orders the rows.
    EXPECT_TRUE(db().with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      db::schema::add_read_indexes(connection);
      return {};
    }));
    add_data_set_l();
    // Ties of first-seen order: 404 and 505 with as many orders of the week once the cancelled one
    // counts, 505 seen first, on an earlier day, though its product number is the greater; a day's
    // orders of two warehouses written in turn; a day of the quarter with both products' one order
    // of one route.
    add_orders({{505, "Коледино", volga, 2}, {505, "Казань", volga, 2}, {404, "Казань", volga, 4},
                {404, "Коледино", volga, 4}, {404, "Коледино", volga, 4}, {505, "Коледино", volga, 2},
                {404, "Казань", centre, 40}, {505, "Казань", centre, 40}});
    run(fmt::format("INSERT INTO orders_geo (date, nm_id, srid, is_cancel, warehouse, country_name, oblast_okrug_name) "
                    "VALUES ('{0}', 404, 'was-cancelled', 1, 'Казань', 'Россия', '{1}'), "
                    "('{0}', 505, 'abroad', 0, 'Коледино', 'Беларусь', '{1}'), "
                    "('{0}', 505, 'no-country', 0, 'Коледино', '', '{1}')",
                    local_day(-6), volga));
    add_office_stock(101, "Коледино", 3);
    add_office_stock(202, "Коледино", 2);
    add_office_stock(404, "Казань", 1);
    run(fmt::format("INSERT INTO stocks_products (date, nm_id, stock_count) VALUES ('{0}', 101, 40), ('{0}', 202, 9), "
                    "('{0}', 404, 12), ('{0}', 505, 7)",
                    local_day()));
  }

  const std::string centre = "Центральный федеральный округ";
  const std::string volga = "Приволжский федеральный округ";
};

constexpr std::uint32_t periods[] = {7, 30, 92};

TEST_F(KeptRoutesTest, TheKeptRoutesGiveTheFiguresOfTheRowsAsOrdersAreWritten) {
  const std::string writes[] = {
      "",
      "UPDATE orders_geo SET is_cancel = 0 WHERE srid = 'was-cancelled'",
      "UPDATE orders_geo SET country_name = 'Россия' WHERE srid = 'abroad'",
      "UPDATE orders_geo SET country_name = 'Казахстан' WHERE srid = 'no-country'",
      fmt::format("UPDATE orders_geo SET date = '{}' WHERE nm_id = 505 AND warehouse = 'Казань'", local_day(-20)),
      "UPDATE orders_geo SET warehouse = 'Коледино', oblast_okrug_name = '' WHERE srid = 'was-cancelled'",
      "UPDATE orders_geo SET is_cancel = 1 WHERE nm_id = 404 AND warehouse = 'Коледино'",
      "DELETE FROM orders_geo WHERE nm_id = 202 AND warehouse = 'Коледино'",
      "DELETE FROM orders_geo WHERE nm_id = 101",
  };
  bool grouped = false;
  for (const std::string& write : writes) {
    if (!write.empty()) run(write);
    SCOPED_TRACE(write);
    grouped = expect_the_rows_figures(db(), periods) || grouped;
  }
  EXPECT_TRUE(grouped);
}

TEST_F(KeptRoutesTest, WithoutTheKeptRoutesTheReadGivesTheRows) {
  run("DROP TABLE order_route_days");
  for (const std::uint32_t days : periods) {
    const auto period = logistics_period(days, "windowDays").value();
    const auto read = analytics::list_order_routes(db(), period.from, period.to);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->rows, rows_of_orders(db(), period).rows) << days;  // of one order each
  }
}

TEST(SellerKeptRoutes, TheKeptRoutesGiveTheFiguresOfTheRows) {
  const auto& vault = app::test::small_seller_vault();
  ASSERT_TRUE(vault.state) << vault.error;
  const std::uint32_t seller_periods[] = {7, 30, static_cast<std::uint32_t>(vault.days + 1)};
  EXPECT_TRUE(expect_the_rows_figures(*vault.state->db, seller_periods));
}

}  // namespace
}  // namespace quillon::logistics

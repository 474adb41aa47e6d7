// The stock-out forecast: the worked pairs with their notifications and event, once a day; the
// edges of the pace and the days left; and metadata that reads back for any office name.

#include "app/logistics/stockout.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/value.h"
#include "core/time/rfc3339.h"
#include "tests/app/logistics/logistics_test_support.h"

namespace quillon::logistics {
namespace {

// Checks the forecast that divides the stock of a product in an office by its daily order pace
// over 14 days and alerts when few days are left. The command tests put stock and orders into the
// tables, run the evaluation, and then look at the answer, the stored notifications and the
// recorded events. The other tests call the evaluation and the notification builder directly with
// literal rows, where thresholds, ordering, escaping and rounding are easier to reach. Stock has
// to be added before orders matter, since with an empty stock table the evaluation ends early.
class StockoutTest : public test::LogisticsTest {
 protected:
  // Orders go one a day starting first_day_ago days back and wrap after 15 days: 14 orders from
  // day 1 cover days 1 to 14, and 10 from day 0 cover days 0 to 9.
  void shipped(int count, std::int64_t nm_id, const std::string& warehouse, int first_day_ago = 0) {
    std::vector<test::Order> orders;
    for (int i = 0; i < count; ++i) orders.push_back({nm_id, warehouse, "ЦФО", first_day_ago + i % 15});
    add_orders(orders);
  }
};

TEST_F(StockoutTest, AnEmptyStockTableReadsNoOrders) {
  // With the table gone any read of the orders would fail, so a successful answer shows that empty
  // stock ends the evaluation before that read.
  run("DROP TABLE orders_geo");
  EXPECT_EQ(ok("evaluate_stockouts_now"),
            R"({"burn_rates_total":0,"notifications_created":0,"notifications_critical_created":0,"burn_rates":[],)"
            R"("warnings":["Нет данных в stocks_sizes_offices. Запустите «🔄 Обновить остатки по складам» во вкладке )"
            R"(«Карта» или «План поставки»."]})");
  EXPECT_TRUE(events().empty());
}

TEST_F(StockoutTest, TheWorkedPairsAlertOncePerDay) {
  add_office_stock(101, "Коледино", 1);
  add_office_stock(101, "Коледино", 1);
  add_office_stock(101, "Казань", 4);
  add_office_stock(202, "Коледино", 30);
  add_office_stock(303, "Электросталь", 1);
  add_office_stock(101, "Коледино", 50, 1);  // an older snapshot does not count
  shipped(14, 101, "Коледино", 1);  // the window's first day, 14 days ago, counts
  shipped(10, 101, "Казань");
  shipped(1, 202, "Коледино");
  shipped(2, 303, "Электросталь");
  shipped(3, 101, "Казань", 15);  // before the window
  shipped(5, 202, "");             // no warehouse: never counted

  const std::string burn_rates =
      R"("burn_rates":[{"nm_id":101,"office_name":"Коледино","stock_count":2,"orders_count":14,)"
      R"("avg_orders_per_day":1.0,"days_left":2.0,"severity":"critical"},{"nm_id":101,"office_name":"Казань",)"
      R"("stock_count":4,"orders_count":10,"avg_orders_per_day":0.71,"days_left":5.6,"severity":"warning"}])";
  // Коледино has 1 + 1 = 2 units and 14 orders in 14 days, a pace of 1.0 and 2.0 days left. Казань
  // has 4 units and 10 orders: the pace shows as 0.71, but the days come from the unrounded 10 /
  // 14, giving 5.6 and not 5.63. Product 202 has stock for 420 days and product 303 for exactly 7,
  // so neither is listed.
  EXPECT_EQ(ok("evaluate_stockouts_now"),
            R"({"burn_rates_total":2,"notifications_created":2,"notifications_critical_created":1,)" + burn_rates +
                R"(,"warnings":[]})");
  const std::string created_at = time::format_rfc3339_utc_offset(clock().now().utc);
  // The columns are joined with the same bar that source_id uses inside, so product, office and
  // day here are one column. The metadata writes whole numbers as 1 and 2, where the command's
  // answer has 1.0 and 2.0.
  EXPECT_EQ(
      rows("SELECT type, severity, source_table, source_id, title, body, action_url, metadata_json, created_at, "
           "seller_id FROM notifications ORDER BY id"),
      (std::vector<std::string>{
          fmt::format("stockout_critical|critical|office_stocks|101|Коледино|{}|🚨 Стокаут SKU 101 на «Коледино» — 2,0 д "
                      "остатка|критично — 2 шт. на складе при темпе 1,00 заказ/день. Рассмотрите докатку или "
                      "переброску с другого склада.|/logistics|{}|{}|1",
                      local_day(),
                      R"({"nm_id":101,"office_name":"Коледино","stock_count":2,"orders_count":14,"avg_orders_per_day":1,"days_left":2})",
                      created_at),
          fmt::format("stockout_warning|warning|office_stocks|101|Казань|{}|⚠️ Стокаут SKU 101 на «Казань» — 5,6 д "
                      "остатка|предупреждение — 4 шт. на складе при темпе 0,71 заказ/день. Рассмотрите докатку или "
                      "переброску с другого склада.|/logistics|{}|{}|1",
                      local_day(),
                      R"({"nm_id":101,"office_name":"Казань","stock_count":4,"orders_count":10,"avg_orders_per_day":0.71,"days_left":5.6})",
                      created_at),
      }));
  // The event counts critical alerts only: 1, although two notifications were stored.
  EXPECT_EQ(events(), (std::vector<app::testing::RecordedEvent>{
                          {"localization_critical_alerts_created", R"({"count":1,"source":"stockout_eval"})"}}));

  // A second run on the same day answers the same rows but stores no notification and sends no
  // further event.
  EXPECT_EQ(ok("evaluate_stockouts_now"),
            R"({"burn_rates_total":2,"notifications_created":0,"notifications_critical_created":0,)" + burn_rates +
                R"(,"warnings":[]})");
  EXPECT_EQ(events().size(), 1u);
}

TEST(StockoutForecast, PaceAndDaysDecideTheSeverity) {
  struct Case {
    std::uint32_t units, orders;
    const char* severity;  // "" for no row
    double days_left;
  };
  // Days left are units * 14 / orders. 2 units with 14 orders give 2.0, critical, while 3.0 is
  // already a warning. 1 unit with 2 orders gives exactly 7 and no row, and 1 with 3 gives 4.67.
  // An office with no units left gets no row either, whatever its pace.
  const Case cases[] = {
      {30, 1, "", 0},  {1, 2, "", 0},  {3, 14, "warning", 3.0}, {2, 14, "critical", 2.0},
      {0, 14, "", 0},  {6, 14, "warning", 6.0},                 {1, 3, "warning", 4.67},
  };
  for (const Case& c : cases) {
    const analytics::SkuOfficeUnitsRow stock[] = {{1, "Коледино", c.units}};
    std::vector<ShippedOrder> orders(c.orders, ShippedOrder{"Коледино", 1});
    // Were this order counted, the case of 2 units and 14 orders would give 1.87 days instead of
    // 2.0.
    orders.push_back({"коледино", 1});  // names are compared byte for byte
    const auto rows = evaluate_stockouts(stock, orders, 14);
    if (std::string_view(c.severity).empty()) {
      EXPECT_TRUE(rows.empty()) << c.units << "/" << c.orders;
      continue;
    }
    ASSERT_EQ(rows.size(), 1u) << c.units << "/" << c.orders;
    EXPECT_EQ(json::write(rows[0].severity).value(), fmt::format("\"{}\"", c.severity));
    EXPECT_EQ(rows[0].days_left, c.days_left);
  }
  const analytics::SkuOfficeUnitsRow stock[] = {{1, "Коледино", 1}};
  const std::vector<ShippedOrder> orders(14, ShippedOrder{"Коледино", 1});
  // A window of zero days has no pace to divide by, so the result is empty.
  EXPECT_TRUE(evaluate_stockouts(stock, orders, 0).empty());
}

TEST(StockoutForecast, EqualRowsComeByProductThenOffice) {
  const analytics::SkuOfficeUnitsRow stock[] = {{2, "Б", 1}, {1, "Б", 1}, {1, "А", 1}, {3, "А", 5}};
  std::vector<ShippedOrder> orders;
  for (const auto& cell : stock) {
    // Fourteen orders in a window of 14 days make the pace 1, so the units of a cell are also its
    // days left. The first three cells tie at one day, which leaves product and then office to
    // decide.
    for (int i = 0; i < 14; ++i) orders.push_back({cell.office_name, cell.nm_id});
  }
  std::vector<std::string> order;
  for (const auto& row : evaluate_stockouts(stock, orders, 14)) order.push_back(fmt::format("{}{}", row.nm_id, row.office_name));
  EXPECT_EQ(order, (std::vector<std::string>{"1А", "1Б", "2Б", "3А"}));
}

TEST_F(StockoutTest, OnlySafePairsSayHowManyWereLookedAt) {
  // 1 unit at 2 orders in 14 days lasts exactly 7 days: no alert, but the pair is counted in the
  // warning.
  add_office_stock(303, "Электросталь", 1);
  shipped(2, 303, "Электросталь");
  EXPECT_EQ(ok("evaluate_stockouts_now"),
            R"({"burn_rates_total":0,"notifications_created":0,"notifications_critical_created":0,"burn_rates":[],)"
            R"("warnings":["1 (SKU × склад) пара проанализировано, но ни одного критичного — все склады в пределах )"
            R"(безопасных 7 дней остатка."]})");
}

TEST(StockoutForecast, MetadataReadsBackForAnyOfficeName) {
  // The name holds a quote, a backslash and a tab, which JSON must escape. The source_id keeps
  // them raw, while the metadata has to parse again.
  const StockoutRow row{7, "А\"Б\\\tВ", 1, 14, 1.0, 1.0, StockoutSeverity::critical};
  const db::NewNotification made = build_stockout_notification(row, 1, "2026-12-15T09:00:00+00:00", "2026-12-15");
  EXPECT_EQ(made.source_id, "7|А\"Б\\\tВ|2026-12-15");
  const auto metadata = json::read<json::Value>(*made.metadata_json, json::Use::stored_data);
  ASSERT_TRUE(metadata) << *made.metadata_json;
  EXPECT_EQ(*made.metadata_json,
            R"({"nm_id":7,"office_name":"А\"Б\\\tВ","stock_count":1,"orders_count":14,"avg_orders_per_day":1,"days_left":1})");
}

TEST(StockoutForecast, TheTitleRoundsTheDaysLeftHalfUp) {
  // The rounding follows the decimal value as written. 2.15 and 0.35 are stored as doubles
  // slightly below it, and 2.25 is an exact tie, so plain one-digit formatting would give 2.1, 0.3
  // and 2.2.
  const std::pair<double, const char*> cases[] = {
      {2.25, "2,3"}, {2.15, "2,2"}, {0.35, "0,4"}, {6.95, "7,0"}, {2.0, "2,0"}, {0.04, "0,0"}, {4.67, "4,7"},
  };
  for (const auto& [days_left, shown] : cases) {
    const StockoutRow row{7, "Коледино", 1, 14, 1.0, days_left, StockoutSeverity::warning};
    EXPECT_EQ(build_stockout_notification(row, 1, "2026-12-15T09:00:00+00:00", "2026-12-15").title,
              fmt::format("⚠️ Стокаут SKU 7 на «Коледино» — {} д остатка", shown))
        << days_left;
  }
}

TEST_F(StockoutTest, ReadFailuresCarryTheirPrefix) {
  // One stock row is needed to reach the read of the orders; without it the evaluation would end
  // early and succeed.
  add_office_stock(1, "Коледино", 1);
  run("DROP TABLE order_route_days; DROP TABLE orders_geo");
  EXPECT_EQ(refused("evaluate_stockouts_now"), "Ошибка чтения orders_geo: no such table: orders_geo");
  run("DROP TABLE stocks_sizes_offices");
  EXPECT_EQ(refused("evaluate_stockouts_now"),
            "Ошибка чтения остатков по складам: no such table: stocks_sizes_offices");
  // A failed evaluation must leave no notifications behind.
  EXPECT_EQ(integer("SELECT COUNT(*) FROM notifications"), 0);
}

}  // namespace
}  // namespace quillon::logistics

// The supply plan: the worked split with its remainder, districts without a warehouse, the edges of
// the split and the warnings, and the refused windows.

#include "app/logistics/supply_plan.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/app/logistics/logistics_test_support.h"

namespace quillon::logistics {
namespace {

// Checks how a product's stock is split over the federal districts in proportion to their orders,
// and which warehouse is recommended for each district. Most tests put stock and orders into the
// tables and read the plan through its command; the split itself is also tested on literal input
// without a database. The full district names here are the form the orders carry, while the plan
// answers with short codes such as ЦФО. Stock without orders gives no rows, only warnings, so a
// test needs both to see a split.
const std::string centre = "Центральный федеральный округ";
const std::string volga = "Приволжский федеральный округ";

class SupplyPlanTest : public test::LogisticsTest {
 protected:
  // An empty day stands for today, which makes the row the latest stock.
  void stock(std::int64_t nm_id, std::int64_t units, std::string_view day = "") {
    run(fmt::format("INSERT INTO stocks_products (date, nm_id, stock_count) VALUES ('{}', {}, {})",
                    day.empty() ? local_day() : std::string(day), nm_id, units));
  }
};

const std::string low_data = "Заказов за окно мало — план ориентировочный, точность вырастет по мере накопления данных.";

TEST_F(SupplyPlanTest, TheWorkedSplitGivesTheRemainderToTheFirstDistrict) {
  add_product_names();
  stock(101, 7);
  stock(101, 40, "2020-01-01");  // an older stock date does not count
  // The order 60 days ago still counts and the one 61 days ago does not, so the default window
  // leaves two orders for the centre and one for the Volga.
  add_orders({{101, "Коледино", centre, 0}, {101, "Коледино", centre, 60}, {101, "Казань", volga, 5},
              {101, "Казань", volga, 61}});
  // The exact shares of 7 units are 4.67 and 2.33. Their whole parts 4 and 2 leave one unit over,
  // which goes to ЦФО, the district with more orders, making 5 and 2.
  EXPECT_EQ(ok("get_supply_plan"),
            R"({"window_days":60,"rows":[{"nm_id":101,"product_name":"Шарф","destination_fo":"ЦФО",)"
            R"("recommended_warehouse":"Коледино","recommended_units":5,"demand_share_pct":66.7,"orders_in_window":2,)"
            R"("confidence":"low","is_new_supply":false},{"nm_id":101,"product_name":"Шарф","destination_fo":"ПФО",)"
            R"("recommended_warehouse":"Казань","recommended_units":2,"demand_share_pct":33.3,"orders_in_window":1,)"
            R"("confidence":"low","is_new_supply":false}],"skus_planned":1,"warnings":[")" +
                low_data + R"("]})");
}

TEST_F(SupplyPlanTest, ADistrictWithoutAWarehouseIsACandidateForANewSupply) {
  stock(101, 7);
  // "Москва" is not a district name the plan recognises, so that order is left out of the demand
  // and reported in the first warning. Склад Марс belongs to no known district, so Siberia has
  // demand but no warehouse to recommend.
  add_orders({{101, "Коледино", centre}, {101, "Коледино", centre}, {101, "Казань", volga},
              {101, "Склад Марс", "Сибирский федеральный округ"}, {101, "Коледино", "Москва"}});
  const auto plan = json::read<SupplyPlan>(ok("get_supply_plan", R"({"windowDays":null})"), json::Use::stored_data);
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->rows.size(), 3u);
  EXPECT_EQ(plan->rows[2].destination_fo, "СФО");
  EXPECT_EQ(plan->rows[2].recommended_warehouse, std::nullopt);
  EXPECT_TRUE(plan->rows[2].is_new_supply);
  // No product names were added in this test, and a missing name reads as empty text.
  EXPECT_EQ(plan->rows[2].product_name, "");
  EXPECT_EQ(plan->warnings,
            (std::vector<std::string>{"1 заказ с нераспознанным ФО получателя не учтены в спросе.",
                                      "1 рекомендация — в ФО, где у вас ещё нет склада (кандидаты на новую поставку).",
                                      low_data}));
}

TEST_F(SupplyPlanTest, EqualCountsTakeDistrictsAndWarehousesInByteOrder) {
  stock(101, 2);
  // Казань and "Казань СГТ" have one order each in ПФО: the first by name is recommended.
  add_orders({{101, "Краснодар (Тихорецкая)", "Южный федеральный округ"}, {101, "Коледино", centre},
              {101, "Казань СГТ", volga}, {101, "Казань", "Москва"}});
  const auto plan = json::read<SupplyPlan>(ok("get_supply_plan"), json::Use::stored_data);
  ASSERT_TRUE(plan);
  std::vector<std::string> rows;
  for (const auto& row : plan->rows) {
    rows.push_back(fmt::format("{} {} {}", row.destination_fo, row.recommended_units, *row.recommended_warehouse));
  }
  // Three districts with one order each share 2 units. In byte order ПФО and ЦФО come first and
  // get one each; ЮФО is left with nothing and has no row.
  EXPECT_EQ(rows, (std::vector<std::string>{"ПФО 1 Казань", "ЦФО 1 Коледино"}));
}

TEST(SupplyPlanSplit, ConfidenceFollowsTheOrdersAndRowsSortByUnits) {
  std::vector<DemandOrder> orders;
  for (int i = 0; i < 30; ++i) orders.push_back({"ЦФО", 1});
  for (int i = 0; i < 10; ++i) orders.push_back({"ПФО", 2});
  orders.push_back({"ЮФО", 3});
  // Products 1 to 3 have one district each and so keep their whole stock there. Product 4 has
  // stock but no orders and appears only in a warning; product 5 has neither and is not mentioned
  // at all.
  const analytics::ProductStock stock{{1, 3}, {2, 100}, {3, 3}, {4, 5}, {5, 0}};
  const analytics::SkuNames names;
  const std::map<std::string_view, std::string> warehouses{{"ЦФО", "Коледино"}};
  const SupplyPlan plan = build_supply_plan({orders, stock, names, warehouses, 7});
  std::vector<std::string> rows;
  for (const auto& row : plan.rows) {
    rows.push_back(fmt::format("{} {} {}", row.nm_id, row.recommended_units, json::write(row.confidence).value()));
  }
  // 30 orders give high confidence, 10 medium and 1 low. Products 1 and 3 tie at 3 units and come
  // by product number.
  EXPECT_EQ(rows, (std::vector<std::string>{R"(2 100 "medium")", R"(1 3 "high")", R"(3 3 "low")"}));
  EXPECT_EQ(plan.skus_planned, 3u);
  EXPECT_EQ(plan.window_days, 7u);
  // Only ЦФО has a warehouse in the map, so the rows of ПФО and ЮФО are the two new supplies. The
  // warning about few orders is absent, although one row has low confidence.
  EXPECT_EQ(plan.warnings,
            (std::vector<std::string>{"1 SKU с остатком, но без заказов за окно — план не построен (нет сигнала спроса).",
                                      "2 рекомендации — в ФО, где у вас ещё нет склада (кандидаты на новую поставку)."}));
}

TEST_F(SupplyPlanTest, WithoutOrdersThePlanIsEmpty) {
  stock(101, 7);
  // A window of zero days is accepted and answered with an empty plan and its warnings, not
  // refused.
  EXPECT_EQ(ok("get_supply_plan", R"({"windowDays":0})"),
            R"({"window_days":0,"rows":[],"skus_planned":0,"warnings":["1 SKU с остатком, но без заказов за окно — )"
            R"(план не построен (нет сигнала спроса).","План поставки пуст: нет SKU одновременно с остатком и заказами )"
            R"(за окно."]})");
}

TEST_F(SupplyPlanTest, RefusedWindowsAndFailedReads) {
  run("DROP TABLE order_route_days; DROP TABLE orders_geo");
  // The largest u32 passes the argument's type and is refused by the command, while -1 already
  // fails as the argument is decoded. The orders table is gone by then, so neither refusal depends
  // on reading it.
  EXPECT_EQ(refused("get_supply_plan", R"({"windowDays":4294967295})"), "Неверное значение windowDays: 4294967295");
  EXPECT_EQ(refused("get_supply_plan", R"({"windowDays":-1})"),
            "invalid args `windowDays` for command `get_supply_plan`: invalid value: integer `-1`, expected u32");
  EXPECT_EQ(refused("get_supply_plan"), "Ошибка чтения заказов: no such table: orders_geo");
}

}  // namespace
}  // namespace quillon::logistics

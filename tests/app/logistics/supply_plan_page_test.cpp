// The supply plan a page at a time: each filter's rows in the plan's order from the offset, the
// counts of the three filters, the plan's figures, the bounds of a page and a refused filter.

#include "app/logistics/supply_plan_page.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/app/logistics/logistics_test_support.h"

namespace quillon::logistics {
namespace {

class SupplyPlanPageTest : public test::LogisticsTest {
 protected:
  // Products 1…6 in stock, each ordered to the centre, where Коледино ships, and to Siberia, where
  // no warehouse does: twelve rows, six of them new supplies.
  void SetUp() override {
    LogisticsTest::SetUp();
    std::vector<test::Order> orders;
    for (std::int64_t nm_id = 1; nm_id <= 6; ++nm_id) {
      run(fmt::format("INSERT INTO stocks_products (date, nm_id, stock_count) VALUES ('{}', {}, {})", local_day(), nm_id,
                      10 * nm_id));
      orders.push_back({nm_id, "Коледино", "Центральный федеральный округ"});
      orders.push_back({nm_id, "Склад Марс", "Сибирский федеральный округ"});
    }
    add_orders(orders);
  }

  SupplyPlanPage page(std::string_view arguments) {
    auto read = json::read<SupplyPlanPage>(ok("get_supply_plan_page", arguments), json::Use::stored_data);
    EXPECT_TRUE(read) << arguments;
    return read.value_or(SupplyPlanPage{});
  }

  // The plan's rows as the whole plan lists them, of one filter.
  std::vector<std::string> plan_rows(bool (*keeps)(const SupplyPlanRow&)) {
    const auto plan = json::read<SupplyPlan>(ok("get_supply_plan"), json::Use::stored_data).value();
    std::vector<std::string> rows;
    for (const auto& row : plan.rows) {
      if (keeps(row)) rows.push_back(fmt::format("{} {}", row.nm_id, row.destination_fo));
    }
    return rows;
  }

  static std::vector<std::string> rows_of(const SupplyPlanPage& page) {
    std::vector<std::string> rows;
    for (const auto& row : page.rows) rows.push_back(fmt::format("{} {}", row.nm_id, row.destination_fo));
    return rows;
  }
};

TEST_F(SupplyPlanPageTest, APageIsTheFiltersRowsOfThePlanFromItsOffsetWithTheCountsOfEveryFilter) {
  const auto all = plan_rows([](const SupplyPlanRow&) { return true; });
  const auto fresh = plan_rows([](const SupplyPlanRow& row) { return row.is_new_supply; });
  const auto existing = plan_rows([](const SupplyPlanRow& row) { return !row.is_new_supply; });
  ASSERT_EQ(all.size(), 12u);
  struct Case {
    std::string_view arguments;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"{}", all},
      {R"({"windowDays":60,"filter":"all","offset":null,"limit":null})", all},
      {R"({"limit":5})", {all.begin(), all.begin() + 5}},
      {R"({"offset":10,"limit":5})", {all.begin() + 10, all.end()}},
      {R"({"filter":"new","offset":2,"limit":3})", {fresh.begin() + 2, fresh.begin() + 5}},
      {R"({"filter":"existing","offset":4})", {existing.begin() + 4, existing.end()}},
      {R"({"filter":"new","offset":6})", {}},
  };
  for (const Case& c : cases) {
    const SupplyPlanPage got = page(c.arguments);
    EXPECT_EQ(rows_of(got), c.rows) << c.arguments;
    EXPECT_EQ(std::tie(got.counts.all, got.counts.existing, got.counts.new_supplies), std::tuple(12u, 6u, 6u)) << c.arguments;
    EXPECT_EQ(got.skus_planned, 6u) << c.arguments;
    EXPECT_EQ(got.window_days, 60u) << c.arguments;
  }
  EXPECT_NE(ok("get_supply_plan_page", R"({"limit":1})").find(R"("counts":{"all":12,"existing":6,"new":6})"),
            std::string::npos);
  EXPECT_EQ(page(R"({"limit":4294967295})").rows.size(), 12u);
}

TEST_F(SupplyPlanPageTest, AFilterOfNoneOfTheTabsChipsIsRefused) {
  EXPECT_EQ(refused("get_supply_plan_page", R"({"filter":"все"})"), "Неверное значение filter: все");
  EXPECT_EQ(refused("get_supply_plan_page", R"({"windowDays":4294967295})"), "Неверное значение windowDays: 4294967295");
}

}  // namespace
}  // namespace quillon::logistics

// Stock planning over one snapshot (stock 10 on 2024-03-31): the window figures, the constants and
// the plan computed from them.

#include "app/analytics/store/stock_planning.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics::test {
namespace {

struct Setting {
  int orders = 60;                    // not cancelled, on the snapshot day
  std::optional<double> rate = 0.5;   // 'выкупы_шт' over 'заказы_шт' in the window
  std::optional<double> return_days;  // R in place of the seeded 14
  bool constants_deleted = false;
};

struct Plan {
  double orders_per_day, days_left, days_till_order, supply_plan;
  std::optional<double> buyout_rate_30d;
  double adjusted_orders_per_day, return_processing_days;
};

class StockPlanning : public AnalyticsStoreTest {
 protected:
  StockPlanning() {
    StockPlanRow snapshot;
    snapshot.date = "2024-03-31";
    snapshot.nm_id = 1;
    snapshot.stock_count = 10;
    ok(upsert_stocks_products(db(), std::vector<StockPlanRow>{snapshot}));
    // Outside the window or cancelled: never counted.
    run("INSERT INTO orders (date, nm_id) VALUES ('2024-02-29', 1), ('2024-03-31', 2);"
        "INSERT INTO orders (date, nm_id, is_cancel) VALUES ('2024-03-31', 1, 1);"
        "INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES ('2024-02-29', 1, 'заказы_шт', 1000)");
  }

  StockPlanRow planned(const Setting& setting) {
    if (setting.orders > 0) {
      run(fmt::format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {}) "
                      "INSERT INTO orders (date, nm_id) SELECT '2024-03-31', 1 FROM n",
                      setting.orders));
    }
    if (setting.rate) {
      run(fmt::format("INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES "
                      "('2024-03-31', 1, 'заказы_шт', 10), ('2024-03-01', 1, 'выкупы_шт', {})",
                      *setting.rate * 10));
    }
    if (setting.return_days) {
      run(fmt::format("UPDATE global_constants SET value = {} WHERE key = 'return_processing_days'",
                      *setting.return_days));
    }
    if (setting.constants_deleted) {
      run("DELETE FROM global_constants WHERE key IN "
          "('logistics_leadtime_days', 'planning_horizon_days', 'return_processing_days')");
    }
    const auto rows = ok(list_stocks_products_with_rates(db(), "2024-03-31", "2024-03-31"));
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? StockPlanRow{} : rows[0];
  }
};

TEST_F(StockPlanning, PlanFollowsTheWindowAndTheConstants) {
  struct Case {
    const char* name;
    Setting setting;
    Plan plan;
  };
  const Case cases[] = {
      {"worked example", {}, {2.0, 5.0, -9.0, 48.0, 0.5, 1.0, 14.0}},
      {"R above H + L", {.return_days = 60}, {2.0, 5.0, -9.0, 78.0, 0.5, 1.0, 60.0}},
      {"negative R", {.return_days = -5}, {2.0, 5.0, -9.0, 34.0, 0.5, 1.0, -5.0}},
      {"rate above 1", {.rate = 1.5}, {2.0, 5.0, -9.0, 78.0, 1.0, 2.0, 14.0}},
      {"no orders", {.orders = 0}, {0.0, 9999.0, 9985.0, 0.0, std::nullopt, 0.0, 14.0}},
      {"4 orders: own rate not used", {.orders = 4}, {4.0 / 30, 75.0, 61.0, 0.0, std::nullopt, 4.0 / 30, 14.0}},
      {"5 orders: own rate used", {.orders = 5}, {5.0 / 30, 60.0, 46.0, 0.0, 0.5, 0.5 * 5 / 30, 14.0}},
      {"constants deleted", {.constants_deleted = true}, {2.0, 5.0, -9.0, 48.0, 0.5, 1.0, 14.0}},
  };
  for (const Case& c : cases) {
    run("DELETE FROM orders WHERE date = '2024-03-31' AND nm_id = 1 AND is_cancel = 0;"
        "DELETE FROM normalized_metrics WHERE date >= '2024-03-01';"
        "UPDATE global_constants SET value = 14 WHERE key = 'return_processing_days'");
    const StockPlanRow row = planned(c.setting);
    EXPECT_DOUBLE_EQ(row.orders_per_day, c.plan.orders_per_day) << c.name;
    EXPECT_DOUBLE_EQ(row.days_left, c.plan.days_left) << c.name;
    EXPECT_DOUBLE_EQ(row.days_till_order, c.plan.days_till_order) << c.name;
    EXPECT_DOUBLE_EQ(row.supply_plan, c.plan.supply_plan) << c.name;
    EXPECT_EQ(row.buyout_rate_30d, c.plan.buyout_rate_30d) << c.name;
    EXPECT_DOUBLE_EQ(row.adjusted_orders_per_day, c.plan.adjusted_orders_per_day) << c.name;
    EXPECT_EQ(row.return_processing_days, c.plan.return_processing_days) << c.name;
    EXPECT_EQ(row.stock_count, 10) << c.name;
  }
}

TEST_F(StockPlanning, OrdersOnTheWindowsFirstDayCountAndTheRowIsWrittenWithNullRate) {
  run("INSERT INTO orders (date, nm_id) VALUES ('2024-03-01', 1)");
  const StockPlanRow row = planned({.orders = 0, .rate = std::nullopt});
  EXPECT_DOUBLE_EQ(row.orders_per_day, 1.0 / 30);
  const std::string text = json::write(row).value();
  EXPECT_NE(text.find(R"("supply_plan":0.0,"buyout_rate_30d":null,"adjusted_orders_per_day")"), std::string::npos)
      << text;
  EXPECT_EQ(text.substr(0, 31), R"({"date":"2024-03-31","nm_id":1,)");
}

TEST_F(StockPlanning, RepeatedSnapshotKeepsTheLaterStoredFields) {
  StockPlanRow later;
  later.date = "2024-03-31";
  later.nm_id = 1;
  later.product_name = "Новое";
  later.stock_count = 3;
  later.buyout_percent = 40.5;
  later.supply_plan = 1234;  // computed fields are not stored
  ok(upsert_stocks_products(db(), std::vector<StockPlanRow>{later}));
  EXPECT_EQ(rows("SELECT nm_id, product_name, stock_count, buyout_percent FROM stocks_products"),
            std::vector<std::string>{"1|Новое|3|40.5"});
  EXPECT_EQ(planned({.orders = 0}).supply_plan, 0.0);
}

}  // namespace
}  // namespace quillon::analytics::test

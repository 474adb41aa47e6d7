// Stock planning over one snapshot (stock 10 on 2024-03-31): the window figures, the constants and
// the plan computed from them.

#include "app/analytics/store/stock_planning.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "bench/support/seller_vault.h"
#include "core/json/json.h"
#include "core/sqlite/record_row.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/db/db_test_support.h"
#include "tests/support/system_test_support.h"

namespace quillon::analytics::test {
namespace {

// Inputs of one case. The defaults make up the worked example, so a case names just the field in
// which it departs from it.
struct Setting {
  int orders = 60;                    // not cancelled, on the snapshot day
  std::optional<double> rate = 0.5;   // 'выкупы_шт' over 'заказы_шт' in the window
  std::optional<double> return_days;  // R in place of the seeded 14
  // Removes the stored constants, so that the read has to fall back on its own defaults.
  bool constants_deleted = false;
};

// Expected figures of one case, named as in StockPlanRow. The cases fill them by position, so the
// order of these fields matters.
struct Plan {
  double orders_per_day, days_left, days_till_order, supply_plan;
  std::optional<double> buyout_rate_30d;
  double adjusted_orders_per_day, return_processing_days;
};

class StockPlanning : public AnalyticsStoreTest {
 protected:
  // Thirty days before 2024-03-31 is 2024-03-01, the first day of the window, so the rows of
  // 2024-02-29 miss it by one day. The metric there is 1000 on purpose: counted by mistake, it
  // would turn a rate of 5/10 into 5/1010.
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

  // Adds the setting's rows to what is already stored and reads the plan back. It removes nothing
  // from earlier calls, so a test that calls it repeatedly has to clean up in between.
  StockPlanRow planned(const Setting& setting) {
    // The recursive query yields its first row before it checks the bound, so with 0 orders it
    // would still insert one.
    if (setting.orders > 0) {
      run(fmt::format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {}) "
                      "INSERT INTO orders (date, nm_id) SELECT '2024-03-31', 1 FROM n",
                      setting.orders));
    }
    // Ten ordered units on the last day and rate times ten bought units on the first: 0.5 gives 5
    // over 10. The two rows sit on the edges of the window, so losing either edge changes the
    // rate.
    if (setting.rate) {
      run(fmt::format("INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES "
                      "('2024-03-31', 1, 'заказы_шт', 10), ('2024-03-01', 1, 'выкупы_шт', {})",
                      *setting.rate * 10));
    }
    // An UPDATE is enough because the constant is seeded; without that row it would silently
    // change nothing.
    if (setting.return_days) {
      run(fmt::format("UPDATE global_constants SET value = {} WHERE key = 'return_processing_days'",
                      *setting.return_days));
    }
    if (setting.constants_deleted) {
      run("DELETE FROM global_constants WHERE key IN "
          "('logistics_leadtime_days', 'planning_horizon_days', 'return_processing_days')");
    }
    const auto rows = ok(list_stocks_products_with_rates(db(), "2024-03-31", "2024-03-31"));
    // A gtest ASSERT can be used only in functions returning void, so the size is merely expected
    // here and an empty result is answered with a default row instead of reading past the end.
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
  // Worked example: 60 orders over 30 days are 2 a day, stock 10 lasts 5 days, and a lead time L
  // of 14 leaves -9. With a horizon H of 30, H + L is 44, and the supply is (44 - 14) * 0.5 * 2 +
  // 2 * 14 - 10 = 48. R is held between 0 and 44 in that sum: 60 gives 44 * 2 - 10 = 78, and -5
  // gives 44 * 1 - 10 = 34. The row still reports R as stored. A rate of 1.5 counts as 1: 60 + 28
  // - 10 = 78.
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
  // Below five orders the product's own rate is ignored: the plan reckons with 1 and reports no
  // rate. Four orders give 10 / (4/30) = 75 days left, five give 60. In both cases the demand
  // stays below the stock, so the supply stops at 0 and does not go negative.
  for (const Case& c : cases) {
    // Takes back what planned() added and keeps the fixture's rows that must not count. The UPDATE
    // cannot restore a deleted constant, so the case that deletes them has to stay last.
    run("DELETE FROM orders WHERE date = '2024-03-31' AND nm_id = 1 AND is_cancel = 0;"
        "DELETE FROM normalized_metrics WHERE date >= '2024-03-01';"
        "UPDATE global_constants SET value = 14 WHERE key = 'return_processing_days'");
    const StockPlanRow row = planned(c.setting);
    EXPECT_DOUBLE_EQ(row.orders_per_day, c.plan.orders_per_day) << c.name;
    EXPECT_DOUBLE_EQ(row.days_left, c.plan.days_left) << c.name;
    EXPECT_DOUBLE_EQ(row.days_till_order, c.plan.days_till_order) << c.name;
    EXPECT_DOUBLE_EQ(row.supply_plan, c.plan.supply_plan) << c.name;
    // The optional is compared as a whole, so "no rate" and a rate of 0 are different results.
    EXPECT_EQ(row.buyout_rate_30d, c.plan.buyout_rate_30d) << c.name;
    EXPECT_DOUBLE_EQ(row.adjusted_orders_per_day, c.plan.adjusted_orders_per_day) << c.name;
    EXPECT_EQ(row.return_processing_days, c.plan.return_processing_days) << c.name;
    EXPECT_EQ(row.stock_count, 10) << c.name;
  }
}

TEST_F(StockPlanning, OrdersOnTheWindowsFirstDayCountAndTheRowIsWrittenWithNullRate) {
  // The window includes both its ends and so spans 31 days, while the divisor stays 30: one order
  // is 1/30 a day.
  run("INSERT INTO orders (date, nm_id) VALUES ('2024-03-01', 1)");
  // With no rate set, no unit metrics fall inside the window. The order count of 1 would rule out
  // a rate in any case.
  const StockPlanRow row = planned({.orders = 0, .rate = std::nullopt});
  EXPECT_DOUBLE_EQ(row.orders_per_day, 1.0 / 30);
  const std::string text = json::write(row).value();
  // The missing rate is written as null in its place between the two neighbouring keys; it is not
  // left out.
  EXPECT_NE(text.find(R"("supply_plan":0.0,"buyout_rate_30d":null,"adjusted_orders_per_day")"), std::string::npos)
      << text;
  EXPECT_EQ(text.substr(0, 31), R"({"date":"2024-03-31","nm_id":1,)");
}

TEST_F(StockPlanning, RepeatedSnapshotKeepsTheLaterStoredFields) {
  // Date and product are those of the fixture's snapshot, so the write replaces that row and adds
  // none.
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
  // With no orders the demand is 0, and the stock of 3 pushes the sum below zero, hence 0. Had the
  // 1234 been stored and read back, it would appear here.
  EXPECT_EQ(planned({.orders = 0}).supply_plan, 0.0);
}

// The former read, a pair of statements for every row, kept as the oracle of the one-pass windows.
std::vector<StockPlanRow> planned_row_by_row(db::Database& database, std::string_view from, std::string_view to) {
  // Two columns carry raw figures that are replaced further down: the order count stands where
  // orders_per_day belongs and the unclamped ratio where buyout_rate_30d does, while each 0.0
  // holds the place of a computed field. The CAST keeps whole numbers from dividing as integers,
  // where 5 / 10 would be 0, and NULLIF turns a zero denominator into NULL, meaning no rate.
  constexpr std::string_view per_row_sql =
      "SELECT sp.date, sp.nm_id, sp.product_name, sp.subject_name, sp.brand_name, sp.vendor_code, "
      "sp.stock_count, sp.stock_sum, sp.orders_count, sp.orders_sum, sp.buyout_count, sp.buyout_sum, "
      "sp.buyout_percent, "
      "(SELECT COUNT(*) FROM orders o WHERE o.nm_id = sp.nm_id AND o.date >= date(sp.date, '-30 days') "
      "AND o.date <= sp.date AND o.is_cancel = 0), 0.0, 0.0, 0.0, "
      "(SELECT CAST(SUM(CASE WHEN nm.metric = 'выкупы_шт' THEN nm.value ELSE 0 END) AS REAL) / "
      "NULLIF(SUM(CASE WHEN nm.metric = 'заказы_шт' THEN nm.value ELSE 0 END), 0) "
      "FROM normalized_metrics nm WHERE nm.product_id = sp.nm_id AND nm.metric IN ('выкупы_шт', 'заказы_шт') "
      "AND nm.date >= date(sp.date, '-30 days') AND nm.date <= sp.date), 0.0, 0.0 "
      "FROM stocks_products sp WHERE sp.date >= ?1 AND sp.date <= ?2 ORDER BY sp.date, sp.nm_id";
  return ok(database.with_connection([&](sqlite::Connection& connection) {
    const PlanningConstants constants = read_planning_constants(connection);
    auto rows = connection.query_rows(per_row_sql, {from, to}, sqlite::read_record<StockPlanRow>);
    if (!rows) return rows;
    for (StockPlanRow& row : *rows) {
      // The count and the ratio are copied out first, because the same fields receive their final
      // values below.
      const double orders = row.orders_per_day;
      const std::optional<double> rate_30d = row.buyout_rate_30d;
      const double d = orders / 30;
      double rate = 1;
      row.buyout_rate_30d.reset();
      // One assignment sets both the reported rate and the one used in the sums. If it is skipped,
      // the report stays empty and the sums use 1, so each order counts in full.
      if (rate_30d && orders >= 5) row.buyout_rate_30d = rate = std::clamp(*rate_30d, 0.0, 1.0);
      const double lead = constants.logistics_leadtime_days;
      const double horizon = constants.planning_horizon_days;
      row.orders_per_day = d;
      // Without orders the division has no meaning; 9999 stands for stock that does not run out.
      row.days_left = d > 0 ? static_cast<double>(row.stock_count) / d : 9999;
      row.days_till_order = row.days_left - lead;
      // The days of R cannot exceed the planned period or drop below zero. With H + L = 44, an R
      // of 60 becomes 44 and an R of -5 becomes 0.
      const double returning = std::min(std::max(horizon + lead, 0.0), std::max(constants.return_processing_days, 0.0));
      // Over the days of R every order needs stock in full, and over the rest just the share that
      // is bought: 14 * 2 + 30 * 0.5 * 2 = 58, less the stock of 10, makes 48.
      row.supply_plan = std::max(0.0, (horizon + lead - returning) * rate * d + d * returning - static_cast<double>(row.stock_count));
      row.adjusted_orders_per_day = rate * d;
      row.return_processing_days = constants.return_processing_days;
    }
    return rows;
  }));
}

// Twelve products over 80 days: each product's orders (three with few), cancelled ones, units with
// fractions and days without them (one product without ordered units), snapshots on some days only,
// one snapshot whose day is no date.
TEST_F(StockPlanning, WindowsOfEveryRowEqualThoseReadRowByRow) {
  // The fixture's snapshot and its decoy rows would otherwise mix with the generated ones.
  run("DELETE FROM stocks_products; DELETE FROM orders; DELETE FROM normalized_metrics");
  // The remainders make the gaps repeatable without random numbers. Of 80 * 12 = 960 pairs of day
  // and product a third is skipped, which leaves 640 snapshots from 2024-01-01 to 2024-03-20.
  run("WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < 79), "
      "p(nm) AS (SELECT 1 UNION ALL SELECT nm + 1 FROM p WHERE nm < 12) "
      "INSERT INTO stocks_products (date, nm_id, product_name, stock_count, stock_sum) "
      "SELECT date('2024-01-01', '+' || i || ' days'), nm, 'Товар ' || nm, (i * nm) % 37, i * 1.5 "
      "FROM d, p WHERE (i + nm) % 3 <> 0");
  // SQLite's date() gives NULL for this text, so no order or metric satisfies the window's lower
  // bound: the count is 0 and the rate is missing. The row itself is still found, as the period
  // compares plain text.
  run("INSERT INTO stocks_products (date, nm_id, stock_count) VALUES ('2024-02', 1, 4)");
  // Orders start on 2023-12-01, a month before the first snapshot, so even the earliest windows
  // have data. There are up to four a day for a product, thinned to about one in eleven from
  // product 10 on.
  run("WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < 110), "
      "p(nm) AS (SELECT 1 UNION ALL SELECT nm + 1 FROM p WHERE nm < 12), k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 3) "
      "INSERT INTO orders (date, nm_id, is_cancel) SELECT date('2023-12-01', '+' || i || ' days'), nm, (i + j) % 5 = 0 "
      "FROM d, p, k WHERE (i * nm + j) % 4 < nm % 4 + 1 AND (nm < 10 OR (i + j) % 11 = 0)");
  // Product 11 has no ordered units and so no rate, while product 4 has no bought units and so a
  // rate of 0. The "выкупы_руб" rows are there to be ignored.
  run("WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < 110), "
      "p(nm) AS (SELECT 1 UNION ALL SELECT nm + 1 FROM p WHERE nm < 12) "
      "INSERT INTO normalized_metrics (date, product_id, metric, value) "
      "SELECT date('2023-12-01', '+' || i || ' days'), nm, 'заказы_шт', (i + nm) % 7 * 0.3 FROM d, p WHERE (i + nm) % 5 <> 0 AND nm <> 11 "
      "UNION ALL SELECT date('2023-12-01', '+' || i || ' days'), nm, 'выкупы_шт', (i * nm) % 5 * 0.7 FROM d, p WHERE nm <> 4 "
      "UNION ALL SELECT date('2023-12-01', '+' || i || ' days'), nm, 'выкупы_руб', 100 FROM d, p");
  // A single day, a month, the whole span, the snapshot whose day is no date, and a month after
  // the last snapshot, for which both reads must be empty.
  const std::pair<const char*, const char*> periods[] = {
      {"2024-01-15", "2024-01-15"}, {"2024-02-01", "2024-02-29"}, {"2024-01-01", "2024-03-31"}, {"2024-02", "2024-02"},
      {"2024-04-01", "2024-04-30"}};
  for (const auto& [from, to] : periods) {
    const auto expected = planned_row_by_row(db(), from, to);
    EXPECT_EQ(ok(list_stocks_products_with_rates(db(), from, to)), expected) << from << " .. " << to;
  }
  // Both kinds of row are among them: planned with the product's own rate, and with none.
  const auto all = planned_row_by_row(db(), "2024-01-01", "2024-03-31");
  const auto with_rate = std::ranges::count_if(all, [](const StockPlanRow& row) { return row.buyout_rate_30d.has_value(); });
  // The 640 generated snapshots and the one dated '2024-02', which sorts inside this period as
  // text.
  EXPECT_EQ(all.size(), 641u);
  // Guards the data, not the read: if nearly all rows had a rate, or nearly none, the comparisons
  // above would leave one of the two branches untested.
  EXPECT_GT(with_rate, 100);
  EXPECT_LT(with_rate, 600);
}

// The generator's small seller (bench/support/seller_vault.h): 20 products over 35 days, the stock,
// orders and profit and loss of one set of events; the last day as the stock tab reads it, a week
// and the whole range.
TEST(StockPlanningOfAGeneratedSeller, WindowsOfEveryRowEqualThoseReadRowByRow) {
  // Each variable is wrapped with the value it has now, null where it is unset. The list is
  // declared before the folder and the database, so it is destroyed after both of them.
  std::vector<std::unique_ptr<quillon::testing::ScopedEnv>> kept;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) {
    kept.push_back(std::make_unique<quillon::testing::ScopedEnv>(variable, std::getenv(variable)));
  }
  const quillon::testing::TempFolder home;
  bench::SellerShape shape = bench::SellerShape::for_size(20, 35);
  // A fixed last day makes the 35 days run from 2025-02-25 to 2025-03-31, which is the third
  // period below.
  shape.last_day = "2025-03-31";
  const auto made = bench::make_seller_vault(home.path(), shape);
  ASSERT_TRUE(made) << made.error();
  const auto database = db::test::open_or_fail(made->database);
  ASSERT_TRUE(database);
  for (const auto& [from, to] : {std::pair{"2025-03-31", "2025-03-31"}, {"2025-03-25", "2025-03-31"},
                                 {"2025-02-25", "2025-03-31"}}) {
    const auto expected = planned_row_by_row(*database, from, to);
    // Two empty lists would compare equal, so a generator that wrote no stock for the period must
    // fail here.
    EXPECT_FALSE(expected.empty()) << from;
    EXPECT_EQ(ok(list_stocks_products_with_rates(*database, from, to)), expected) << from << " .. " << to;
  }
}

}  // namespace
}  // namespace quillon::analytics::test

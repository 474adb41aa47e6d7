/*
 * Checks the conversion of stock reports into analytics rows, flat size and office records, and
 * normalized metric rows. Small builders supply products, offices and sizes with fixed figures, so
 * the expected sums can be worked out by hand. The fixture installs a fake clock, whose time the
 * analytics rows carry as their date. The tests for repeated entries reduce each flat record to
 * its IDs and quantities before comparing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/time/clock.h"
#include "core/time/fake_clock.h"
#include "market/wb/transform/flat_sizes_offices.h"
#include "market/wb/transform/stock_analytics.h"
#include "market/wb/transform/stock_metric_rows.h"

namespace quillon::market {
namespace {

using namespace std::chrono;
using Dimensions = std::map<std::string, std::string>;
using M = AnalyticsMetric;

StockProductData product(std::int64_t nm_id, std::string name, std::string brand = "B") {
  StockProductData p;
  p.nmID = nm_id;
  p.name = std::move(name);
  p.brandName = std::move(brand);
  p.metrics.stockCount = 7;
  p.metrics.ordersCount = 45;
  p.metrics.buyoutCount = 3;
  p.metrics.ordersSum = 9000.5;
  p.metrics.saleRate = {12, 5};
  p.metrics.availability = "deficient";
  return p;
}

OfficeMetricsData office(std::int64_t id, std::int64_t stock) {
  OfficeMetricsData o{.regionName = "Центральный", .officeID = id, .officeName = "Коледино"};
  o.metrics.stockCount = stock;
  o.metrics.ordersCount = 2;
  o.metrics.buyoutCount = 1;
  o.metrics.ordersSum = 10;
  o.metrics.saleRate = {4, 3};
  o.metrics.avgOrdersByMonth = {{"a", "b", 1.5}};
  return o;
}

// Orders and buyouts keep their defaults, so a size contributes a stock of 5 and no orders,
// whatever its offices hold. Tests rely on this to tell size figures from office figures.
SizeData size(std::string name, std::int64_t chrt_id, std::vector<OfficeMetricsData> offices = {}) {
  SizeData s{.name = std::move(name), .chrtID = chrt_id, .offices = std::move(offices)};
  s.metrics.stockCount = 5;
  s.metrics.currentPrice = PriceRange{1, 2};
  return s;
}

std::vector<M> metrics_of(const std::vector<AnalyticsData>& rows) {
  std::vector<M> metrics;
  for (const auto& row : rows) metrics.push_back(row.metric);
  return metrics;
}

class StockTransforms : public ::testing::Test {
 protected:
  // The order of these members matters: clock is built from now and scoped from clock, and
  // destruction runs the other way, so scoped goes before the clock it was given.
  const time::UtcInstant now = time::UtcInstant{sys_days{year{2025} / 3 / 12}} + 9h;
  time::FakeClock clock{now};
  time::ScopedClock scoped{clock};
};

TEST_F(StockTransforms, ThreeRowsAProduct) {
  const auto rows = stock_products_to_analytics({product(5, "Печь")});
  ASSERT_EQ(metrics_of(rows), (std::vector<M>{M::StocksMp, M::OrderCount, M::BuyoutCount}));
  EXPECT_EQ(rows[0].value, 7.0);
  EXPECT_EQ(rows[1].value, 45.0);
  EXPECT_EQ(rows[2].value, 3.0);
  for (const auto& row : rows) {
    EXPECT_EQ(row.date, now);
    EXPECT_EQ(row.dimensions, (Dimensions{{"nm_id", "5"}, {"name", "Печь"}, {"brand", "B"}, {"status", "deficient"},
                                          {"period", "stocks"}}));
  }
  EXPECT_TRUE(stock_products_to_analytics({}).empty());
}

TEST_F(StockTransforms, SizesAndOfficesGiveEachProductItsOwnSums) {
  // Product 2 has two sizes, so its stock is 5 + 5 = 10 and the office stocks 8, 3 and 4 are
  // ignored. Product 4 has no sizes, so its offices give 8 + 3 = 11 in stock and 2 + 2 = 4 orders.
  // Its buyout row is left out, although each office holds a buyout.
  const std::map<std::int64_t, StocksSizesData> sizes{
      {9, {.offices = {}, .sizes = {size("L", 33)}}},
      {2, {.offices = {office(70, 8), office(72, 3)}, .sizes = {size("S", 11, {office(71, 4)}), size("M", 12)}}},
      {4, {.offices = {office(70, 8), office(72, 3)}, .sizes = {}}},
  };
  const auto rows = sizes_offices_to_analytics(sizes, {product(2, "Старое"), product(2, "Новое", "N")});
  // Per product (ascending nm_id): the sums over its sizes; without sizes, over its offices, no buyouts.
  const auto line = [](const AnalyticsData& row) {
    return row.dimensions.at("nm_id") + " " + std::string(analytics_metric_name(row.metric)) + " " +
           std::to_string(static_cast<int>(row.value));
  };
  std::vector<std::string> lines;
  for (const auto& row : rows) lines.push_back(line(row));
  EXPECT_EQ(lines, (std::vector<std::string>{"2 StocksMp 10", "2 OrderCount 0", "2 BuyoutCount 0", "4 StocksMp 11",
                                             "4 OrderCount 4", "9 StocksMp 5", "9 OrderCount 0", "9 BuyoutCount 0"}));
  // Product 2 is listed twice and the later entry supplies the name and brand. Unlike rows made
  // from products, these have no status.
  EXPECT_EQ(rows[0].dimensions, (Dimensions{{"nm_id", "2"}, {"name", "Новое"}, {"brand", "N"}, {"period", "stocks"}}));
  // Product 9 is not in the list: empty names.
  EXPECT_EQ(rows.back().dimensions.at("name"), "");
  EXPECT_EQ(rows.back().dimensions.at("brand"), "");
}

TEST_F(StockTransforms, FlattenedRecords) {
  const std::map<std::int64_t, StocksSizesData> sizes{
      {4, {.offices = {office(70, 8)}, .sizes = {size("M", 22, {office(71, 4)}), size("L", 23)}}},
  };
  // Order of the four records: office 70 of the whole product, size M in office 71, the summary of
  // M, the summary of L. A size gets its summary whether or not it has offices.
  const auto records = flatten_sizes_offices(sizes, {});
  ASSERT_EQ(records.size(), 4u);

  const FlatSizeOfficeRecord& whole = records[0];
  EXPECT_EQ(whole.size_name, "<Общий по складу (nmID)>");
  EXPECT_EQ(whole.chrt_id, 0);
  EXPECT_EQ(whole.office_id, 70);
  EXPECT_EQ(whole.region_name, "Центральный");
  EXPECT_EQ(whole.size_metrics.stockCount, 8);
  EXPECT_EQ(whole.size_metrics.ordersSum, 10.0);
  // For a whole-product office, size_metrics takes over the quantities, but the sale rate, monthly
  // averages and price stay empty. The office's own sale rate is found in office_metrics.
  EXPECT_EQ(whole.size_metrics.saleRate, (DurationData{0, 0}));
  EXPECT_TRUE(whole.size_metrics.avgOrdersByMonth.empty());
  EXPECT_EQ(whole.size_metrics.currentPrice, std::nullopt);
  ASSERT_TRUE(whole.office_metrics.has_value());
  EXPECT_EQ(whole.office_metrics->saleRate, (DurationData{4, 3}));
  EXPECT_EQ(whole.product_name, "");

  EXPECT_EQ(records[1].size_name, "M");
  EXPECT_EQ(records[1].office_id, 71);
  // A size's record in an office carries the metrics of the whole size, not the share of that
  // office.
  EXPECT_EQ(records[1].size_metrics, sizes.at(4).sizes[0].metrics);

  const FlatSizeOfficeRecord& summary = records[3];
  EXPECT_EQ(summary.size_name, "L");
  EXPECT_EQ(summary.chrt_id, 23);
  EXPECT_EQ(summary.region_name, "Все склады (Размер)");
  EXPECT_EQ(summary.office_name, "");
  EXPECT_EQ(summary.office_id, 0);
  EXPECT_EQ(summary.office_metrics, std::nullopt);
  EXPECT_EQ(records[2].region_name, "Все склады (Размер)");
}

// One flattened record in short: its size and office, the size's and the office's stock and orders.
struct FlatFigures {
  std::int64_t chrt_id = 0;
  std::int64_t office_id = 0;
  std::int64_t size_stock = 0;
  std::int64_t size_orders = 0;
  std::int64_t office_stock = -1;  // -1: no office figures
  std::int64_t office_orders = -1;

  bool operator==(const FlatFigures&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FlatFigures; a mismatch then prints readable figures.
void PrintTo(const FlatFigures& f, std::ostream* out) {
  *out << "{" << f.chrt_id << "/" << f.office_id << " size " << f.size_stock << "," << f.size_orders << " office "
       << f.office_stock << "," << f.office_orders << "}";
}

struct RepeatCase {
  std::string name;
  StocksSizesData answer;
  std::vector<FlatFigures> expected;
};

TEST_F(StockTransforms, ARepeatedSizeOrOfficeIsOneRecordWithItsQuantitiesAdded) {
  // Repeats merge at the place of the first entry. In the first case office 70 has 8 + 3 = 11 in
  // stock and 2 + 2 = 4 orders. In the second the size occurs once, so its stock stays 5 while its
  // office adds 4 + 6 = 10. In the third size 22 reaches 5 + 5 = 10, and its records all come
  // before size 23.
  const std::vector<RepeatCase> cases{
      {"an office of the whole product twice",
       {.offices = {office(70, 8), office(71, 1), office(70, 3)}},
       {{0, 70, 11, 4, 11, 4}, {0, 71, 1, 2, 1, 2}}},
      {"an office of one size twice",
       {.sizes = {size("M", 22, {office(71, 4), office(71, 6)})}},
       {{22, 71, 5, 0, 10, 4}, {22, 0, 5, 0}}},
      {"a size twice, each with the office",
       {.sizes = {size("M", 22, {office(71, 4)}), size("L", 23), size("M", 22, {office(71, 6), office(72, 1)})}},
       {{22, 71, 10, 0, 10, 4}, {22, 72, 10, 0, 1, 2}, {22, 0, 10, 0}, {23, 0, 5, 0}}},
  };
  for (const RepeatCase& c : cases) {
    const auto records = flatten_sizes_offices({{4, c.answer}}, {});
    std::vector<FlatFigures> figures;
    for (const FlatSizeOfficeRecord& record : records) {
      // The two office fields are left at -1, which marks a summary record when office_metrics is
      // empty.
      FlatFigures f{record.chrt_id, record.office_id, record.size_metrics.stockCount, record.size_metrics.ordersCount};
      if (record.office_metrics) {
        f.office_stock = record.office_metrics->stockCount;
        f.office_orders = record.office_metrics->ordersCount;
      }
      figures.push_back(f);
    }
    EXPECT_EQ(figures, c.expected) << c.name;
  }
  // What is not a quantity is the first entry's.
  const auto merged = flatten_sizes_offices({{4, {.offices = {office(70, 8), office(70, 3)}}}}, {});
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].office_metrics->saleRate, (DurationData{4, 3}));
  EXPECT_EQ(merged[0].office_metrics->avgOrdersByMonth.size(), 1u);
  // The sum doubles from 10 to 20, while the sale rate stays {4, 3} and the month list keeps one
  // entry.
  EXPECT_EQ(merged[0].size_metrics.ordersSum, 20.0);
}

TEST_F(StockTransforms, NormalizedMetricsWithAndWithoutAPlan) {
  const auto rows_for = [](double plan, std::int64_t orders, std::string plan_date = "2025-03-11") {
    WbSyncData data;
    data.date = "2025-03-11";
    StockProductData p = product(5, "Печь");
    p.metrics.ordersCount = orders;
    data.stock_products = {p};
    // The revenue entry must be skipped for its metric name. The closing entry of 1 is a decoy
    // while plan_date matches, and becomes the plan once the date differs.
    data.plans = {{"2025-03-11", "plan_revenue", 5, 99}, {std::move(plan_date), "plan_units", 5, plan},
                  {"2025-03-11", "plan_units", 5, 1}};
    return stock_products_to_normalized_metrics(data);
  };
  const auto with_plan = rows_for(30, 45);
  ASSERT_EQ(with_plan.size(), 5u);
  EXPECT_EQ(with_plan[0], (NormalizedMetricRow{"2025-03-11", 5, "Печь", "План заказов", 30, "шт", "manual"}));
  EXPECT_EQ(with_plan[1], (NormalizedMetricRow{"2025-03-11", 5, "Печь", "заказы_шт", 45, "шт", "api"}));
  EXPECT_EQ(with_plan[2], (NormalizedMetricRow{"2025-03-11", 5, "Печь", "заказы_руб", 9000.5, "руб", "api"}));
  EXPECT_EQ(with_plan[3], (NormalizedMetricRow{"2025-03-11", 5, "Печь", "оборачиваемость_дн", 12, "дн", "api"}));
  // The deviation is (45 - 30) / 30 = 50 percent. Below, (1 - 3) / 3 gives -66.67, rounded to one
  // decimal as -66.7.
  EXPECT_EQ(with_plan[4], (NormalizedMetricRow{"2025-03-11", 5, "Печь", "отклонение_план_факт_pct", 50.0, "%", "calc"}));

  EXPECT_EQ(rows_for(3, 1).back().value, -66.7);
  // A plan of 0 drops both the plan and the deviation row, and the later entry of 1 does not step
  // in. A negative plan keeps its row but gets no deviation.
  EXPECT_EQ(rows_for(0, 1).size(), 3u);
  const auto negative = rows_for(-5, 1);
  ASSERT_EQ(negative.size(), 4u);
  EXPECT_EQ(negative[0].metric, "План заказов");
  // The first matching plan counts: an entry of another day is passed over for the later one.
  const auto other_day = rows_for(30, 45, "2025-03-10");
  EXPECT_EQ(other_day[0].value, 1.0);
}

}  // namespace
}  // namespace quillon::market

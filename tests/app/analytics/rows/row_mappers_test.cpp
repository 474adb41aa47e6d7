// The record-to-row steps: analytics records, size-and-office records, stock products and known
// SKUs, with the defaults they fall back to.

#include "app/analytics/rows/row_mappers.h"

#include <chrono>
#include <limits>

#include <gtest/gtest.h>

#include "core/time/fake_clock.h"

namespace quillon::analytics {
namespace {

using namespace std::chrono;

// The mappers under test turn one market record into one stored row and need no database.
// Analytics labels come from a text map, where an absent key leaves the row's default and numbers
// pass through integer_dimension. Size records carry one block of general measures and an optional
// one for the office, and a stock product feeds both a stock plan row and a known SKU row. Days
// and times are passed in, so the results do not depend on when the tests run.
market::AnalyticsData analytics_record(std::map<std::string, std::string> dimensions = {}) {
  market::AnalyticsData record;
  record.metric = market::AnalyticsMetric::AvgPriceDynamics;
  record.value = 2.5;
  // Late enough that a shift to a zone three hours ahead would move it to 10 January; the row must
  // keep the 9th.
  record.date = sys_days{2025y / January / 9} + 22h + 30min;
  record.dimensions = std::move(dimensions);
  return record;
}

TEST(RowMappers, AnalyticsRecordWithoutDimensionsTakesTheDefaults) {
  const AnalyticsRow row = map_analytics_row(analytics_record(), "2025-01-10");
  // The row's date comes from the record and its business date from the argument, so the two
  // differ here on purpose.
  AnalyticsRow expected;
  expected.date = "2025-01-09";
  expected.business_date = "2025-01-10";
  expected.metric = "AvgPriceDynamics";
  expected.value = 2.5;
  EXPECT_EQ(row, expected);
  // The default row above carries the same default, so only this line pins the word itself.
  EXPECT_EQ(row.period, "selected");

  auto not_a_number = analytics_record();
  not_a_number.value = std::numeric_limits<double>::quiet_NaN();
  // A value that is not a number is stored as 0, which keeps NaN out of later sums.
  EXPECT_EQ(map_analytics_row(not_a_number, "2025-01-10").value, 0.0);
}

TEST(RowMappers, AnalyticsRecordTakesItsDimensions) {
  // The "name" key has no field in the row and is passed over without disturbing the others.
  const AnalyticsRow row = map_analytics_row(
      analytics_record({{"nm_id", "15"}, {"brand", "Б"}, {"vendor_code", "V-1"}, {"subject_name", "Платья"},
                        {"subject_id", "-3"}, {"period", "past"}, {"name", "ignored"}}),
      "2025-01-10");
  EXPECT_EQ(row.nm_id, 15);
  EXPECT_EQ(row.brand, "Б");
  EXPECT_EQ(row.vendor_code, "V-1");
  EXPECT_EQ(row.subject_name, "Платья");
  EXPECT_EQ(row.subject_id, -3);
  EXPECT_EQ(row.period, "past");
}

TEST(RowMappers, IntegerDimensionsAreASignAndDigitsInRange) {
  // Both ends of the 64-bit range are read exactly, and one past the top gives 0 instead of being
  // clamped. A lone sign, two signs, a leading space or a trailing letter also give 0, so a result
  // of 0 may mean either zero or unreadable text.
  const std::pair<std::string_view, std::int64_t> cases[] = {
      {"+15", 15}, {"-3", -3}, {"0", 0}, {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()}, {"12a", 0}, {"", 0}, {"+", 0},
      {"-", 0}, {"+-1", 0}, {" 1", 0}, {"99999999999999999999", 0}, {"9223372036854775808", 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(integer_dimension(text), expected) << text;
}

TEST(RowMappers, SizeSummaryWithoutOfficeBlockMarksTheWarehouseMeasuresUnavailable) {
  // This record covers all offices together and has no office block, so only the general measures
  // can be filled from it.
  market::FlatSizeOfficeRecord record;
  record.nm_id = 7;
  record.chrt_id = 70;
  record.size_name = "M";
  record.region_name = market::all_offices_region_name;
  record.size_metrics.stockCount = 12;
  record.size_metrics.buyoutPercent = 55.5;
  record.size_metrics.saleRate.days = 4;
  record.size_metrics.avgOrders = 1.25;

  const StockSizeOfficeRow row = map_size_office_row(record, "2025-01-10");
  EXPECT_EQ(row.date, "2025-01-10");
  EXPECT_EQ(row.stock_count, 12);
  EXPECT_EQ(row.buyout_percent, 55.5);
  EXPECT_EQ(row.sale_rate_days, 4);
  EXPECT_EQ(row.avg_orders, 1.25);
  // -1 says that the measure is unavailable, which a real count or percentage of 0 must not be
  // mistaken for.
  EXPECT_EQ(row.stock_count_office, -1);
  EXPECT_EQ(row.buyout_percent_office, -1.0);
  EXPECT_EQ(row.sale_rate_days_office, -1);
  EXPECT_EQ(row.avg_orders_office, -1.0);

  // The marks depend on the block being there, not on its fields: once it exists, the order count
  // nobody set reads 0 and no longer -1.
  record.office_metrics.emplace();
  record.office_metrics->stockCount = 3;
  record.office_metrics->buyoutPercent = 40;
  const StockSizeOfficeRow in_office = map_size_office_row(record, "2025-01-10");
  EXPECT_EQ(in_office.stock_count_office, 3);
  EXPECT_EQ(in_office.buyout_percent_office, 40.0);
  EXPECT_EQ(in_office.orders_count_office, 0);
  // The office's 3 goes into its own field and leaves the general count of 12 alone.
  EXPECT_EQ(in_office.stock_count, 12);
}

TEST(RowMappers, StockProductGivesTheStoredFieldsOfItsDay) {
  market::StockProductData product;
  product.nmID = 7;
  product.name = "Платье";
  product.subjectName = "Платья";
  product.brandName = "Б";
  product.vendorCode = "V-1";
  product.metrics.stockCount = 12;
  product.metrics.stockSum = 1200.5;
  product.metrics.ordersCount = 3;
  product.metrics.ordersSum = 300;
  product.metrics.buyoutCount = 2;
  product.metrics.buyoutSum = 200;
  product.metrics.buyoutPercent = 66.6;

  const StockPlanRow row = map_stock_product_row(product, "2025-01-10");
  StockPlanRow expected{"2025-01-10", 7, "Платье", "Платья", "Б", "V-1", 12, 1200.5, 3, 300, 2, 200, 66.6};
  EXPECT_EQ(row, expected);
  // The record's buyout percentage of 66.6 is not copied into the 30-day rate, which stays unset.
  EXPECT_FALSE(row.buyout_rate_30d);

  // The clock stands at 06:05:03 UTC with an offset of three hours, and the stamp is written in
  // local time as 09:05:03.
  time::FakeClock clock(sys_days{2025y / January / 10} + 6h + 5min + 3s, hours{3});
  EXPECT_EQ(map_known_sku_row(product, known_sku_updated_at(clock.now())),
            (KnownSkuRow{7, "Платье", "Платья", "Б", "V-1", "2025-01-10 09:05:03"}));
}

}  // namespace
}  // namespace quillon::analytics

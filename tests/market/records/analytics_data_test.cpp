// The analytics row and its stored "wb_analytics" list.

#include "market/records/analytics_data.h"

#include <string>

#include <gtest/gtest.h>

#include "core/time/rfc3339.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::failure_of;

// Pins the stored form of analytics rows: what the reader accepts, and the one text the writer
// gives back for it. Loosely written rows are read and compared with their normalised output,
// malformed ones with their exact failure, and all the metrics are sent through writer and reader
// together. This helper takes the metric and value as bare members without braces and adds three
// valid members, so a failure comes from the part under test.
std::string row_with(const std::string& metric_and_value) {
  return "[{" + metric_and_value + R"(,"date":"2024-05-01T00:00:00Z","dimensions":{},"additional_data":{}}])";
}

TEST(AnalyticsData, AStoredListIsWrittenBackInOneDefinedForm) {
  const auto rows = read_stored_analytics_data_list(
      R"([{"metric":"Sales","value":5,"date":"2024-05-01T00:00:00+03:00",)"
      R"("dimensions":{"nm_id":"1","brand":"B","nm_id":"2"},"additional_data":{"z":1,"a":[2.5,null]}}])");
  ASSERT_TRUE(rows.has_value()) << rows.error().text();
  const std::string written = write_analytics_data_list(*rows);
  // Several things are normalised at once. Midnight at +03:00 becomes 21:00 UTC on the day before,
  // the repeated `nm_id` keeps its later value "2", the keys of both maps come out sorted, and 5
  // is written as 5.0. The null inside the nested list is kept.
  EXPECT_EQ(written,
            R"([{"metric":"Sales","value":5.0,"date":"2024-04-30T21:00:00Z",)"
            R"("dimensions":{"brand":"B","nm_id":"2"},"additional_data":{"a":[2.5,null],"z":1}}])");
  EXPECT_EQ(read_stored_analytics_data_list(written).value(), *rows);

  const auto fraction = read_stored_analytics_data_list(
      R"([{"metric":"Sales","value":0,"date":"2024-05-01T00:00:00.5Z","dimensions":{},"additional_data":{}}])");
  ASSERT_TRUE(fraction.has_value());
  // A fraction of a second is written with three digits, so .5 becomes .500, while the whole
  // second above is written with none.
  EXPECT_EQ(time::format_rfc3339_utc_z(fraction->front().date), "2024-05-01T00:00:00.500Z");
  EXPECT_NE(write_analytics_data_list(*fraction).find(R"("date":"2024-05-01T00:00:00.500Z")"), std::string::npos);
}

TEST(AnalyticsData, EveryKeyIsRequiredAndTheMetricIsANameOrAUnitObject) {
  // The metric may be a name or an object whose one key is the name and whose value is null; a
  // number is refused. The array form needs all five members in order, so four values fail on
  // length.
  const Failure cases[] = {
      {row_with(R"("metric":{"Sales":null},"value":1)"), "read"},
      {row_with(R"("metric":0,"value":1)"), "expected value"},
      {row_with(R"("metric":{"Sales":1},"value":1)"), "invalid type: integer `1`, expected unit"},
      {row_with(R"("metric":"StocksMp","value":null)"), "invalid type: null, expected f64"},
      {R"([{"metric":"Sales","value":1,"date":"2024-05-01","dimensions":{},"additional_data":{}}])",
       "premature end of input"},
      {R"([{"metric":"Sales","value":1,"date":"2024-05-01T00:00:00Z","dimensions":{}}])",
       "missing field `additional_data`"},
      {R"([{"metric":"Sales","value":1,"date":"2024-05-01T00:00:00Z","dimensions":{},"additional_data":null}])",
       "invalid type: null, expected a map"},
      {R"([{"metric":"Sales","value":1,"date":"2024-05-01T00:00:00Z","dimensions":{"a":1},"additional_data":{}}])",
       "invalid type: integer `1`, expected a string"},
      {R"([["Sales",1,"2024-05-01T00:00:00Z",{}]])", "invalid length 4, expected struct AnalyticsData with 5 elements"},
      {R"([["Sales",1,"2024-05-01T00:00:00Z",{},{}]])", "read"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(read_stored_analytics_data_list(c.text)), c.error) << c.text;

  std::string names;
  // Builds the list as the reader's message shows it: names in backticks, joined by a comma and a
  // space.
  for (const std::string_view name : enum_names(AnalyticsMetric{})) names += (names.empty() ? "`" : ", `") + std::string(name) + "`";
  // Names match by exact case, so `sales` is unknown although `Sales` exists.
  EXPECT_EQ(failure_of(read_stored_analytics_data_list(row_with(R"("metric":"sales","value":1)"))),
            "unknown variant `sales`, expected one of " + names);
  // The text above follows enum_names, so by itself it would accept a renamed or reordered metric.
  // This literal fixes both names and order.
  EXPECT_EQ(names,
            "`Sales`, `Visitors`, `Conversions`, `ClickThrough`, `OpenCount`, `CartCount`, `OrderCount`, "
            "`OrderSum`, `BuyoutCount`, `BuyoutSum`, `CancelCount`, `CancelSum`, `AvgPrice`, "
            "`AvgOrdersCountPerDay`, `OpenCountDynamic`, `CartCountDynamic`, `OrderCountDynamic`, "
            "`OrderSumDynamic`, `BuyoutCountDynamic`, `BuyoutSumDynamic`, `CancelCountDynamic`, "
            "`CancelSumDynamic`, `AvgPriceDynamics`, `AvgOrdersCountPerDayDynamic`, `AddToCartPercent`, "
            "`CartToOrderPercent`, `BuyoutPercent`, `StocksMp`, `StocksWb`, `AddToWishlistDynamic`, "
            "`AddToWishlist`, `SaleRate`, `StockSum`, `StockCount`");
}

TEST(AnalyticsData, EveryMetricIsWrittenAsItsNameAndReadsBackAsItself) {
  std::vector<AnalyticsData> rows;
  const auto names = enum_names(AnalyticsMetric{});
  // A metric added or removed must change this count, and with it the literal list in the test
  // above.
  ASSERT_EQ(names.size(), 34u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    AnalyticsData row;
    // The cast relies on the enumerators running from 0 without gaps, in the order of enum_names;
    // the name check below fails if they drift apart.
    row.metric = static_cast<AnalyticsMetric>(i);
    row.value = static_cast<double>(i);
    EXPECT_EQ(analytics_metric_name(row.metric), names[i]);
    rows.push_back(row);
  }
  const std::string written = write_analytics_data_list(rows);
  // The value equals the position, so `AvgPriceDynamics`, the 23rd name, carries 22.0.
  EXPECT_NE(written.find(R"({"metric":"AvgPriceDynamics","value":22.0,)"), std::string::npos);
  EXPECT_EQ(read_stored_analytics_data_list(written).value(), rows);
}

}  // namespace
}  // namespace quillon::market

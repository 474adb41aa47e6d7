// The stocks report by size and office, and its stored "wb_stocks_offices" text.

#include "market/records/stocks/stocks_sizes.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "market/wb/stocks/stocks_sizes_fetch.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;

TEST(StocksSizes, AReportMayHaveNoOfficesAndNoSizes) {
  // In the last body the brackets are the answer, its data, and then two empty lists for offices
  // and sizes. Absent and empty lists end up the same, so one written text fits all three bodies.
  for (const char* body : {R"({"data":{}})", R"({"data":[]})", R"([[[],[]]])"}) {
    const auto report = read_stocks_sizes_response(body);
    ASSERT_TRUE(report.has_value()) << body << ": " << report.error().text();
    EXPECT_EQ(write_stocks_sizes_data(report->data), R"({"offices":[],"sizes":[]})") << body;
  }
}

// The answer's failure, else that of the first size or office it left out for not reading.
std::string sizes_outcome(std::string_view text) {
  // A size or office that doesn't read leaves the report itself readable, so success here isn't
  // the whole outcome and the left-out records are looked at next.
  const auto read = read_stocks_sizes_response(text);
  if (!read) return read.error().message;
  const SizesLeftOut left_out = sizes_left_out(read->data);
  // Sizes come before offices, so if both lists hold failures, the first size's message is
  // returned. The loop takes pointers to avoid copying the lists.
  for (const auto* list : {&left_out.sizes, &left_out.offices}) {
    if (!list->empty()) return list->front().error.message;
  }
  return "read";
}

TEST(StocksSizes, NamesAndIdentifiersAreRequiredAndNothingTakesNull) {
  // Default blocks are written with every key, so the cases below fail only for the fault they
  // name. The size block's price is written as null, which a size accepts.
  const std::string metrics = json::write(OfficeMetrics{}).value();
  const std::string size_metrics = json::write(SizeMetrics{}).value();
  // data is required, so [] fails, though data itself may be empty. A size's places are name,
  // chrtID, offices and metrics. Given only two values, the offices at index 2 take their default
  // and the missing metrics give length 3. Metrics placed third are read as the offices and
  // refused as a map. An office without officeID is reported whether it stands in the report's own
  // list or inside a size.
  const Failure cases[] = {
      {"{}", "missing field `data`"},
      {R"({"data":null})", "invalid type: null, expected struct StocksSizesData"},
      {"[]", "invalid length 0, expected struct StocksSizesResponse with 1 element"},
      {R"({"data":{"sizes":[["50",123321]]}})", "invalid length 3, expected struct SizeData with 4 elements"},
      {R"({"data":{"sizes":[["50",123321,)" + size_metrics + "]]}}",
       "invalid type: map, expected a sequence"},
      {R"({"data":{"sizes":[["50",123321,[],)" + size_metrics + "]]}}", "read"},
      {R"({"data":{"sizes":[{"name":"50","chrtID":1}]}})", "missing field `metrics`"},
      {R"({"data":{"offices":[{"regionName":"r","metrics":)" + metrics + "}]}}", "missing field `officeID`"},
      {R"({"data":{"sizes":[{"name":"50","chrtID":1,"metrics":)" + size_metrics +
           R"(,"offices":[{"regionName":"r","officeName":"o","metrics":)" + metrics + "}]}]}}",
       "missing field `officeID`"},
      {R"({"data":{"offices":null}})", "invalid type: null, expected a sequence"},
      {R"({"data":{"offices":[["r",1,"o"]]}})",
       "invalid length 3, expected struct OfficeMetricsData with 4 elements"},
      {R"({"data":{"offices":[{"regionName":"r","officeID":1.5,"officeName":"o","metrics":)" + metrics + "}]}}",
       "invalid type: floating point `1.5`, expected i64"},
      {R"({"data":{},"data":{}})", "read"},
  };
  for (const auto& c : cases) EXPECT_EQ(sizes_outcome(c.text), c.error) << c.text;
}

TEST(StocksSizes, ThePublishedShapeIsWrittenWithItsDeclaredKeysInOrder) {
  const auto report = read_stocks_sizes_response(
      testing::wb_fixture("analytics/api.v2.stocks-report.products.sizes.json"));
  ASSERT_TRUE(report.has_value()) << report.error().text();
  // Both lists must hold an item before front() is called on them below.
  ASSERT_EQ(report->data.offices.size(), 1u);
  ASSERT_EQ(report->data.sizes.size(), 1u);
  const SizeData& size = report->data.sizes.front();
  EXPECT_EQ(size.name, "50");
  EXPECT_EQ(size.chrtID, 123321);
  ASSERT_EQ(size.offices.size(), 1u);
  EXPECT_EQ(size.offices.front().officeName, "Коледино");
  EXPECT_EQ(size.metrics.currentPrice, (PriceRange{50.0, 100.0}));

  const std::string text = write_stocks_sizes_data(report->data);
  // Offices come first in the written data, whatever order the answer had them in.
  EXPECT_TRUE(text.starts_with(
      R"({"offices":[{"regionName":"Центральный","officeID":123456,"officeName":"Коледино",)"
      R"("metrics":{"ordersCount":100,"ordersSum":100000.0,)"))
      << text;
  // The leading bracket closes the report's offices, so sizes follows directly, and within a size
  // its own offices come before its metrics.
  EXPECT_NE(text.find(R"(],"sizes":[{"name":"50","chrtID":123321,"offices":[{"regionName":)"), std::string::npos)
      << text;
  // From the left, the closing marks end the price, the metrics, the size, the list of sizes and
  // the data. The price is thus the last key of the metrics, and the metrics the last of the size.
  EXPECT_TRUE(text.ends_with(R"("currentPrice":{"minPrice":50.0,"maxPrice":100.0}}}]})")) << text;
}

}  // namespace
}  // namespace quillon::market

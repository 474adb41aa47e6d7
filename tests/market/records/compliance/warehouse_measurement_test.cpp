// One warehouse measurement inside an answer page: required and optional keys, strict numbers, the
// array form that may stop after the last required value.

#include "market/records/compliance/warehouse_measurement.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::element_failure_of;

std::expected<WBWarehouseMeasurementsResponse, json::ReadError> page_of(std::string_view measurement) {
  return read_wb_warehouse_measurements_response(R"({"data":{"reports":[)" + std::string(measurement) + "]}}");
}

TEST(WBWarehouseMeasurement, RequiredOptionalAndStrictValues) {
  const Failure cases[] = {
      {R"({"dimId":1,"nmId":2,"dt":"2025-06-05T00:00:00Z"})", "read"},
      {R"({"dimId":1,"nmId":2,"dt":"d","subject":null,"volume":null,"photoUrls":[]})", "read"},
      {R"({"dimId":1,"nmId":2})", "read"},  // the store leaves it out: no day
      {R"({"dimId":1,"nmId":2,"dt":null})", "invalid type: null, expected a string"},
      {R"({"nmId":2,"dt":"d"})", "read"},  // the store leaves it out: no id
      {R"({"dimId":1,"dt":"d"})", "read"},
      {R"({"dimId":1,"nmId":2,"dt":"d","photoUrls":null})", "invalid type: null, expected a sequence"},
      {R"({"dimId":1,"nmId":2,"dt":"d","width":12.5})", "invalid type: floating point `12.5`, expected i64"},
      {R"({"dimId":1,"nmId":2,"dt":"d","width":3000000000})", "read"},  // published without a bound
      {R"({"dimId":1,"nmId":2,"dt":"d","subject":5})", "invalid type: integer `5`, expected a string"},
      {R"({"dimId":1,"nmId":2,"dt":"d","prcOver":1.5,"x":{"y":[null]},"z":[],"n":null})", "read"},
      {R"([1,2])", "read"},
      {R"([1,2,null,null,null,null,null,[],"d"])", "read"},
      {R"([1,2,null,null,null,null,null,[],"d",0])", "trailing characters"},
  };
  for (const Failure& c : cases) {
    // A measurement that does not read is left out of its page.
    EXPECT_EQ(element_failure_of(
                  page_of(c.text),
                  [](const WBWarehouseMeasurementsResponse& page) -> const auto& { return page.data.reports; }),
              c.error)
        << c.text;
  }
}

TEST(WBWarehouseMeasurement, ValuesAreKeptAsReceived) {
  const auto read = page_of(R"({"dimId":4983331,"nmId":9234567089,"subject":"Фонарики","volume":3,"width":26,)"
                            R"("subjectName":"old","photoUrls":["https://x/1.jpg"],"dt":"2025-06-05T00:00:00Z",)"
                            R"("dateEnd":"x"})");
  ASSERT_TRUE(read.has_value()) << read.error().text();
  const WBWarehouseMeasurement& measurement = read->data.reports.at(0);
  EXPECT_EQ(measurement.volume, 3.0);
  EXPECT_EQ(measurement.width, 26);
  EXPECT_EQ(measurement.length, std::nullopt);
  EXPECT_EQ(measurement.subjectName, "Фонарики");  // the published key `subject`; `subjectName` is none
  EXPECT_EQ(measurement.dt, "2025-06-05T00:00:00Z");
}

}  // namespace
}  // namespace quillon::market

// The offices report: every key may be absent, none may be null.

#include "market/records/stocks/offices_report.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::failure_of;

// Wraps one region's text in a whole answer and returns the region read from it. EXPECT_TRUE
// records a failure without leaving the function, so the next check returns a default region
// rather than calling front() on a failed or empty report.
OfficesReportRegion only_region(const std::string& region) {
  const auto report = read_offices_report_response(R"({"data":{"regions":[)" + region + "]}}");
  EXPECT_TRUE(report.has_value()) << region << ": " << report.error().text();
  if (!report || report->data.regions.size() != 1) return {};
  return report->data.regions.front();
}

TEST(OfficesReport, AbsentKeysTakeTheirDefaults) {
  // An array is read by position, so [] stands for a record with its fields left out, both for the
  // answer and for its data.
  for (const char* body : {"{}", R"({"data":{}})", R"({"data":[]})", "[]"}) {
    const auto report = read_offices_report_response(body);
    ASSERT_TRUE(report.has_value()) << body << ": " << report.error().text();
    EXPECT_TRUE(report->data.regions.empty()) << body;
    EXPECT_EQ(report->data.currency, "") << body;
  }
  EXPECT_EQ(only_region("{}"), OfficesReportRegion{});
  // The office is [5]: the 5 fills its first field, and the name and metrics keep their defaults.
  // The metrics array on the next line works alike, giving 5, 0, 0, 0.
  EXPECT_EQ(only_region(R"({"offices":[[5]]})").offices, (std::vector<OfficesReportOffice>{{5, "", {}}}));
  EXPECT_EQ(only_region(R"({"metrics":[5]})").metrics, (OfficesAggMetrics{5, 0, 0, 0}));
  EXPECT_EQ(only_region(R"({"metrics":{"stockSum":12}})").metrics.stockSum, 12.0);
}

TEST(OfficesReport, PresentValuesMustHaveTheirType) {
  // Null is refused at each level tried here, with a message naming the expected type. Metrics
  // have four places, so a fifth value is trailing characters although fewer than four would read.
  // A repeated officeID is accepted.
  const Failure cases[] = {
      {R"({"data":{"currency":null}})", "invalid type: null, expected a string"},
      {R"({"data":null})", "invalid type: null, expected struct OfficesReportData"},
      {R"({"data":{"regions":null}})", "invalid type: null, expected a sequence"},
      {R"({"data":{"regions":[{"metrics":null}]}})", "invalid type: null, expected struct OfficesAggMetrics"},
      {R"({"data":{"regions":[5]}})", "invalid type: integer `5`, expected struct OfficesReportRegion"},
      {R"({"data":{"regions":[{"metrics":{"stockCount":1.5}}]}})",
       "invalid type: floating point `1.5`, expected i64"},
      {R"({"data":{"regions":[{"metrics":[1,2,3,4,5]}]}})", "trailing characters"},
      {R"({"data":{"regions":[{"offices":[{"officeID":1,"officeID":2}]}]}})", "read"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(read_offices_report_response(c.text)), c.error) << c.text;
}

TEST(OfficesReport, ThePublishedRegionReadsWithItsSaleRateSkipped) {
  const auto report = read_offices_report_response(testing::wb_fixture("analytics/api.v2.stocks-report.offices.json"));
  ASSERT_TRUE(report.has_value()) << report.error().text();
  // This must stop the test when it fails, since front() on an empty vector is undefined.
  ASSERT_EQ(report->data.regions.size(), 1u);
  const OfficesReportRegion& region = report->data.regions.front();
  EXPECT_EQ(region.regionName, "Центральный");
  // The region and its one office carry the same four figures, so both levels are compared whole.
  EXPECT_EQ(region.metrics, (OfficesAggMetrics{20, 20000.0, 30, 40}));
  EXPECT_EQ(region.offices, (std::vector<OfficesReportOffice>{{123456, "Коледино", {20, 20000.0, 30, 40}}}));
  EXPECT_EQ(report->data.currency, "");
}

}  // namespace
}  // namespace quillon::market

/*
 * Pins the exact JSON text of the request parameter builders, including key order, zero-padded
 * dates and the status IDs joined by commas into a single string.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "market/wb/sync/raw_params.h"

namespace quillon::market {
namespace {

using namespace std::chrono;

TEST(RawParams, ExactTexts) {
  const time::CalendarDay first{year{2025} / 3 / 1};
  const time::CalendarDay last{year{2025} / 3 / 7};
  EXPECT_EQ(orders_geo_params_json(last), R"({"date_from":"2025-03-07","flag":1})");
  EXPECT_EQ(day_params_json(last), R"({"date":"2025-03-07"})");
  EXPECT_EQ(range_params_json(first, last), R"({"date_from":"2025-03-01","date_to":"2025-03-07"})");
  const std::vector<std::int32_t> statuses{5, 6};
  EXPECT_EQ(supplies_params_json("a", "b", statuses, 0, 100),
            R"({"from":"a","till":"b","status_ids":"5,6","offset":0,"limit":100})");
  // An empty status list keeps its key with an empty string, and a negative offset is written as
  // given.
  EXPECT_EQ(supplies_params_json("a", "b", {}, -1, 5), R"({"from":"a","till":"b","status_ids":"","offset":-1,"limit":5})");
}

}  // namespace
}  // namespace quillon::market

/*
 * Pins the JSON text of two record types. Each test fills a record by hand, writes it with
 * json::write and compares the whole string, so a renamed key, a changed key order or a dropped
 * null fails the test. The tests share no state and compute none of the figures they store.
 */
#include <gtest/gtest.h>

#include "app/records/critical_alerts_created.h"
#include "app/records/sync_gaps.h"
#include "core/json/json.h"

namespace quillon::app {
namespace {

TEST(SyncGaps, ColdStartWritesEveryKeyWithNullsAndAnEmptyList) {
  SyncGaps cold;
  cold.cold_start = true;
  cold.yesterday = "2025-01-09";
  EXPECT_EQ(json::write(cold).value(),
            R"({"cold_start":true,"yesterday":"2025-01-09","coverage_from":null,"coverage_to":null,)"
            R"("missing_days":0,"ranges":[],"total_days_to_fetch":0})");
}

TEST(SyncGaps, RangesAreWrittenAsPairsOfDates) {
  SyncGaps gaps;
  gaps.yesterday = "2025-01-09";
  gaps.coverage_from = "2025-01-01";
  gaps.coverage_to = "2025-01-09";
  gaps.missing_days = 3;
  // Both ends of a range count: two days in the first and one in the second make the 3 set as the
  // total. A single day is written as a pair of equal dates.
  gaps.ranges = {{"2025-01-03", "2025-01-04"}, {"2025-01-07", "2025-01-07"}};
  gaps.total_days_to_fetch = 3;
  EXPECT_EQ(json::write(gaps).value(),
            R"({"cold_start":false,"yesterday":"2025-01-09","coverage_from":"2025-01-01",)"
            R"("coverage_to":"2025-01-09","missing_days":3,)"
            R"("ranges":[["2025-01-03","2025-01-04"],["2025-01-07","2025-01-07"]],"total_days_to_fetch":3})");
}

TEST(CriticalAlertsCreated, IsCountThenSource) {
  EXPECT_EQ(json::write(CriticalAlertsCreated{2, "check"}).value(), R"({"count":2,"source":"check"})");
}

}  // namespace
}  // namespace quillon::app

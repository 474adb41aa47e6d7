/*
 * Checks the writing of one fixed moment through patterns, in UTC, in the local zone and at a
 * given offset. The named forms and a pattern written by hand go through the same functions.
 */
#include "core/time/pattern.h"

#include <gtest/gtest.h>

#include "tests/core/time/time_zone_guard.h"

namespace quillon::time {
namespace {

using namespace std::chrono;

// The 123 ms appear in none of the expected texts: these forms stop at the second.
const UtcInstant kMoment = UtcInstant{sys_days{2024y / 3 / 5}} + 10h + 7min + 9s + 123ms;

TEST(TimePattern, EveryFixedFormInUtc) {
  EXPECT_EQ(format_pattern(kMoment, date_time_form), "2024-03-05 10:07:09");
  EXPECT_EQ(format_pattern(kMoment, file_stamp_form), "20240305T100709");
  EXPECT_EQ(format_pattern(kMoment, archive_stamp_form), "20240305-100709");
  EXPECT_EQ(format_pattern(kMoment, utc_seconds_form), "2024-03-05T10:07:09Z");
  EXPECT_EQ(format_pattern(kMoment, day_form), "2024-03-05");
}

TEST(TimePattern, LocalTimeFollowsTheZone) {
  // In a POSIX zone the sign counts westward, so MSK-3 is three hours ahead of UTC and 10:07
  // becomes 13:07.
  const TimeZoneGuard moscow{"MSK-3"};
  EXPECT_EQ(format_pattern_local(kMoment, date_time_form), "2024-03-05 13:07:09");
  EXPECT_EQ(format_pattern_local(kMoment, file_stamp_form), "20240305T130709");
  // Late in the UTC evening the local day is already the next one.
  EXPECT_EQ(format_pattern_local(UtcInstant{sys_days{2024y / 12 / 31}} + 22h, day_form), "2025-01-01");
}

TEST(TimePattern, GivenOffsetAndOtherCharacters) {
  EXPECT_EQ(format_pattern(kMoment, date_time_form, -11h), "2024-03-04 23:07:09");
  // A doubled percent sign gives one; an unknown letter after it, or a lone one at the end, is
  // written as it stands.
  EXPECT_EQ(format_pattern(kMoment, "%% %Y %q %"), "% 2024 %q %");
}

}  // namespace
}  // namespace quillon::time

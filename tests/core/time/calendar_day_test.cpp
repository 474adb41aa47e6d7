/*
 * Checks calendar days as they are read from text, shifted, taken from an instant and written
 * back. Reading and writing are tested against each other as well as against fixed texts, and the
 * limits of the calendar, the years 0000 to 9999, are probed from both sides.
 */
#include "core/time/calendar_day.h"

#include <gtest/gtest.h>

namespace quillon::time {
namespace {

using namespace std::chrono;

// Reads the day, adds the count and writes the result. A day that cannot be read is reported here
// and is never dereferenced.
std::string shifted(std::string_view day, int count) {
  auto read = parse_day(day);
  EXPECT_TRUE(read.has_value()) << day;
  return read ? format_day(*read + days{count}) : "";
}

TEST(CalendarDay, DaysAddAcrossMonthsAndYears) {
  EXPECT_EQ(shifted("2024-02-28", 1), "2024-02-29");
  EXPECT_EQ(shifted("2023-02-28", 1), "2023-03-01");
  EXPECT_EQ(shifted("2024-12-31", 1), "2025-01-01");
  EXPECT_EQ(shifted("2024-03-01", -1), "2024-02-29");
  EXPECT_EQ(shifted("2025-01-01", -1), "2024-12-31");
  // The 366 days include 29 February 2024, so they make exactly one year.
  EXPECT_EQ(shifted("2024-01-31", 366), "2025-01-31");
}

// The message tells the kinds of fault apart: a right beginning that stops early is premature, a
// wrong character is invalid, a well-formed day missing from the calendar is out of range, and
// anything after the tenth character is trailing, even a blank.
TEST(CalendarDay, ReadingIsStrict) {
  const std::pair<const char*, const char*> refused[] = {
      {"2024-02-30", "input is out of range"},
      {"2023-02-29", "input is out of range"},
      {"2024-13-01", "input is out of range"},
      {"2024-04-31", "input is out of range"},
      {"2024-2-03", "input contains invalid characters"},
      {"2024/02/03", "input contains invalid characters"},
      {" 2024-02-03", "input contains invalid characters"},
      {"2024-02", "premature end of input"},
      {"", "premature end of input"},
      {"2024-02-03T00:00:00Z", "trailing input"},
      {"2024-02-03 ", "trailing input"},
  };
  for (const auto& [text, message] : refused) {
    auto read = parse_day(text);
    ASSERT_FALSE(read.has_value()) << text;
    EXPECT_EQ(read.error(), message) << text;
  }
}

// The offset is added before the day is taken: 22:30 plus 3 h is 01:30 of the next day, and 01:00
// minus 2 h is 23:00 of the day before.
TEST(CalendarDay, DayOfAnInstantDependsOnTheOffset) {
  const UtcInstant late = UtcInstant{sys_days{2024y / 12 / 31}} + 22h + 30min;
  EXPECT_EQ(format_day(day_of(late)), "2024-12-31");
  EXPECT_EQ(format_day(day_of(late, 3h)), "2025-01-01");
  EXPECT_EQ(format_day(day_of(UtcInstant{sys_days{2024y / 1 / 1}} + 1h, -2h)), "2023-12-31");
}

TEST(CalendarDay, DaysBeforeStopAtTheFirstDayOfTheCalendar) {
  const CalendarDay day = sys_days{2026y / 12 / 15};
  EXPECT_EQ(days_before(day, 0), day);
  EXPECT_EQ(format_day(*days_before(day, 91)), "2026-09-15");
  // The exact distance to the first day is the largest count that still has an answer; one more
  // gives none.
  const auto span = static_cast<std::uint64_t>((day - first_calendar_day).count());
  EXPECT_EQ(days_before(day, span), first_calendar_day);
  EXPECT_EQ(days_before(day, span + 1), std::nullopt);
  // Read as a signed 32-bit number this count would be -1 and step a day forward.
  EXPECT_EQ(days_before(day, 4294967295u), std::nullopt);
}

TEST(CalendarDay, EveryDayOfTheFourDigitYearsRoundTrips) {
  for (CalendarDay day = first_calendar_day; day <= last_calendar_day; day += days{1}) {
    const std::string text = format_day(day);
    const auto read = parse_day(text);
    // A plain check with a break reports the first bad day only, where the loop runs over
    // 3,652,425 of them. The length of ten also catches a year written without its leading zeros.
    if (!read || *read != day || text.size() != 10) {
      ADD_FAILURE() << text;
      break;
    }
  }
  EXPECT_EQ(format_day(first_calendar_day), "0000-01-01");
  // Days reach past 2262, where a 64-bit count of nanoseconds since 1970 ends.
  EXPECT_EQ(format_day(sys_days{2300y / 5 / 6}), "2300-05-06");
  EXPECT_EQ(format_day(last_calendar_day), "9999-12-31");
}

TEST(CalendarDay, OnlyTheFourDigitYearsHaveADayText) {
  EXPECT_EQ(day_text(first_calendar_day), "0000-01-01");
  EXPECT_EQ(day_text(last_calendar_day), "9999-12-31");
  EXPECT_EQ(day_text(first_calendar_day - days{1}), std::nullopt);
  EXPECT_EQ(day_text(last_calendar_day + days{1}), std::nullopt);
}

}  // namespace
}  // namespace quillon::time

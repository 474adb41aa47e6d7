/*
 * Checks the reading and writing of RFC 3339 times. Accepted texts are compared by writing the
 * instant back in the Z form, refused ones by their exact message. The writing tests then fix the
 * fraction, the offset and times before 1970, and at the end every written form is read again and
 * must give the same instant.
 */
#include "core/time/rfc3339.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/core/time/time_zone_guard.h"

namespace quillon::time {
namespace {

using namespace std::chrono;

// Builds an instant from its parts. The time of day takes whole seconds only, since milliseconds
// do not convert to seconds implicitly, so anything finer goes into the fraction.
UtcInstant at(sys_days day, seconds time_of_day, nanoseconds fraction = {}) {
  return UtcInstant{day} + time_of_day + fraction;
}

struct Reading {
  const char* text;
  const char* utc;  // the reading written in the "Z" form
};

// The offset is subtracted to reach UTC: midnight at +03:00 is 21:00 of the day before, and
// midnight at -01:30 is 01:30. A second of 60 is taken as a leap second and rolls over into the
// next minute, here into 1 July. A fraction of thirteen digits comes back with nine.
TEST(Rfc3339Reading, AcceptedFormsConvertToUtc) {
  const Reading cases[] = {
      {"2024-05-01T00:00:00+03:00", "2024-04-30T21:00:00Z"},
      {"2024-05-01t00:00:00Z", "2024-05-01T00:00:00Z"},
      {"2024-05-01 00:00:00z", "2024-05-01T00:00:00Z"},
      {"2024-05-01T00:00:00UTC", "2024-05-01T00:00:00Z"},
      {"2024-05-01T00:00:00utc", "2024-05-01T00:00:00Z"},
      {"2024-05-01T00:00:00uTc", "2024-05-01T00:00:00Z"},
      {"2024-05-01 00:00:00.5Z", "2024-05-01T00:00:00.500Z"},
      {"2024-05-01T00:00:00.000120-01:30", "2024-05-01T01:30:00.000120Z"},
      {"2024-05-01T00:00:00.123456789Z", "2024-05-01T00:00:00.123456789Z"},
      {"2024-05-01T00:00:00.1234567891234Z", "2024-05-01T00:00:00.123456789Z"},
      {"2024-12-31T23:30:00-01:00", "2025-01-01T00:30:00Z"},
      {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
      {"2024-06-30T23:59:60Z", "2024-07-01T00:00:00Z"},
      {"1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) {
    auto read = parse_rfc3339(c.text);
    // The error is read only when the check fails, so it is never asked of a successful reading.
    ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error();
    EXPECT_EQ(format_rfc3339_utc_z(*read), c.utc) << c.text;
  }
}

struct Refusal {
  const char* text;
  const char* message;
};

// A text that could still become valid ends prematurely, such as UT, the start of UTC, or an
// offset without its minutes. +0300 has a digit where the colon belongs, which is an invalid
// character. Second 61 is out of range although 60 is accepted. The last two are real dates, but a
// 64-bit nanosecond count covers only about 1677 to 2262.
TEST(Rfc3339Reading, RefusalsNameTheFault) {
  const Refusal cases[] = {
      {"", "premature end of input"},
      {"2024-05-01", "premature end of input"},
      {"2024-05-01T00:00", "premature end of input"},
      {"2024-05-01T00:00:00", "premature end of input"},
      {"2024-05-01T00:00:00.", "premature end of input"},
      {"2024-05-01T00:00:00+03", "premature end of input"},
      {"2024-05-01T00:00:00UT", "premature end of input"},
      {"2024-05-01T00:00:00Zx", "trailing input"},
      {"2024-05-01T00:00:00+03:00 ", "trailing input"},
      {"2024-05-01X00:00:00Z", "input contains invalid characters"},
      {"2024-5-01T00:00:00Z", "input contains invalid characters"},
      {"24-05-01T00:00:00Z", "input contains invalid characters"},
      {"2024-05-01T00:00:00.xZ", "input contains invalid characters"},
      {"2024-05-01T00:00:00+0300", "input contains invalid characters"},
      {"2024-05-01T00:00:00GMT", "input contains invalid characters"},
      {"2024-05-01T00:00:00 Z", "input contains invalid characters"},
      {"2024-13-01T00:00:00Z", "input is out of range"},
      {"2024-00-01T00:00:00Z", "input is out of range"},
      {"2024-02-30T00:00:00Z", "input is out of range"},
      {"2023-02-29T00:00:00Z", "input is out of range"},
      {"2024-05-32T00:00:00Z", "input is out of range"},
      {"2024-05-01T24:00:00Z", "input is out of range"},
      {"2024-05-01T00:60:00Z", "input is out of range"},
      {"2024-05-01T00:00:61Z", "input is out of range"},
      {"2024-05-01T00:00:00+24:00", "input is out of range"},
      {"2024-05-01T00:00:00+03:60", "input is out of range"},
      // Beyond the 64-bit nanosecond count of an instant.
      {"9999-12-31T23:59:59Z", "input is out of range"},
      {"0001-01-01T00:00:00Z", "input is out of range"},
  };
  for (const auto& c : cases) {
    auto read = parse_rfc3339(c.text);
    // Stops the test here if the text was accepted, because asking a successful reading for its
    // error is undefined.
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error(), c.message) << c.text;
  }
}

// The fraction is written in groups of three digits, as few as hold it exactly: 120'000 ns gives
// .000120 and not .00012, 1 ns needs all nine, and a whole second has none.
TEST(Rfc3339Writing, FractionHasTheFewestExactDigits) {
  const auto base = at(sys_days{2024y / 3 / 5}, 10h + 7min + 9s);
  EXPECT_EQ(format_rfc3339_utc_z(base), "2024-03-05T10:07:09Z");
  EXPECT_EQ(format_rfc3339_utc_z(base + 123'000'000ns), "2024-03-05T10:07:09.123Z");
  EXPECT_EQ(format_rfc3339_utc_z(base + 120'000ns), "2024-03-05T10:07:09.000120Z");
  EXPECT_EQ(format_rfc3339_utc_z(base + 1ns), "2024-03-05T10:07:09.000000001Z");
  EXPECT_EQ(format_rfc3339_utc_offset(base), "2024-03-05T10:07:09+00:00");
  EXPECT_EQ(format_rfc3339_utc_offset(base + 123'000'000ns), "2024-03-05T10:07:09.123+00:00");
  EXPECT_EQ(format_rfc3339_utc_offset(base + 120'000ns), "2024-03-05T10:07:09.000120+00:00");
}

// Rounding toward zero would give second 0 and a fraction of -500 ms. Rounding down gives second
// -1, which is 23:59:59, and a fraction of +500 ms.
TEST(Rfc3339Writing, BeforeTheEpochCountsForward) {
  // 1969-12-31T23:59:59.5: the sub-second part is counted from the whole second before.
  EXPECT_EQ(format_rfc3339_utc_z(UtcInstant{-500ms}), "1969-12-31T23:59:59.500Z");
}

TEST(Rfc3339Writing, LocalFormCarriesItsOffset) {
  const auto t = at(sys_days{2024y / 3 / 5}, 10h + 7min + 9s, 123ms);
  // 10:07 less 5 h 30 min is 04:37. The minutes of a negative offset are written without a sign of
  // their own.
  EXPECT_EQ(format_rfc3339_local(t, -(5h + 30min)), "2024-03-05T04:37:09.123-05:30");
  // A zero offset is written as +00:00 in this form, never as Z.
  EXPECT_EQ(format_rfc3339_local(t, 0s), "2024-03-05T10:07:09.123+00:00");

  // Without an offset argument the local zone decides, here three hours ahead of UTC.
  const TimeZoneGuard moscow{"MSK-3"};
  EXPECT_EQ(format_rfc3339_local(t), "2024-03-05T13:07:09.123+03:00");
}

// At +14:00 the text already says 1 December, 13:59:58, and reading has to undo that. All nine
// digits of the fraction are in use, so a lost nanosecond would show.
TEST(Rfc3339Writing, EveryFormReadsBack) {
  const auto t = at(sys_days{2031y / 11 / 30}, 23h + 59min + 58s, 987'654'321ns);
  for (const std::string& text :
       {format_rfc3339_utc_z(t), format_rfc3339_utc_offset(t), format_rfc3339_local(t, 14h),
        format_rfc3339_local(t, -(9h + 45min))}) {
    auto read = parse_rfc3339(text);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(*read, t) << text;
  }
}

}  // namespace
}  // namespace quillon::time

/*
 * Converts days to and from text and moves them as plain day counts. Range checks come before the
 * step they protect, except that format_day leaves them to its caller.
 */
#include "core/time/calendar_day.h"

#include "core/time/scanner.h"

#include <fmt/format.h>

namespace quillon::time {
namespace {

std::expected<CalendarDay, ScanFault> read_day(std::string_view text) {
  Scanner in{text};
  auto date = in.date();
  if (!date) return std::unexpected(date.error());
  if (auto end = in.end(); !end) return std::unexpected(end.error());
  // Checked before the conversion, which would turn 2024-02-30 into 1 March without an error.
  if (!date->ok()) return std::unexpected(ScanFault::out_of_range);
  return CalendarDay{*date};
}

}  // namespace

std::expected<CalendarDay, std::string> parse_day(std::string_view text) {
  auto day = read_day(text);
  if (!day) return std::unexpected(describe(day.error()));
  return *day;
}

std::string format_day(CalendarDay day) {
  const std::chrono::year_month_day date{day};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()));
}

std::optional<std::string> day_text(CalendarDay day) {
  if (day < first_calendar_day || day > last_calendar_day) return std::nullopt;
  return format_day(day);
}

std::optional<CalendarDay> days_before(CalendarDay day, std::uint64_t count) {
  // The first test rules out a negative difference, which the unsigned cast would make huge. From
  // 0000-01-03, 2 days back is the first day and 3 gives none.
  if (day < first_calendar_day || static_cast<std::uint64_t>((day - first_calendar_day).count()) < count) {
    return std::nullopt;
  }
  return day - std::chrono::days{static_cast<std::int64_t>(count)};
}

CalendarDay day_of(UtcInstant t, std::chrono::seconds offset) {
  using namespace std::chrono;
  // Rounds down before 1970 as well: -3600 s is day -1, and with an offset of 7200 s it is day 0.
  return floor<days>(floor<seconds>(t) + offset);
}

}  // namespace quillon::time

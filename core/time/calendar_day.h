#pragma once
// Calendar days without time or zone, as the "%Y-%m-%d" texts of tables and arguments. Days are
// counted with std::chrono arithmetic (`day + std::chrono::days{n}`), across months and years, and
// written from their calendar fields, so every day of the four-digit years has its text.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/time/instant.h"

namespace quillon::time {

using CalendarDay = std::chrono::sys_days;

// The first and the last day that a "YYYY-MM-DD" text names.
inline constexpr CalendarDay first_calendar_day{std::chrono::year{0} / 1 / 1};
inline constexpr CalendarDay last_calendar_day{std::chrono::year{9999} / 12 / 31};

// Exactly "YYYY-MM-DD" naming a day that exists; errors as those of the date-time reader
// ("premature end of input", "trailing input", "input contains invalid characters",
// "input is out of range").
std::expected<CalendarDay, std::string> parse_day(std::string_view text);

// "YYYY-MM-DD" of a day from first_calendar_day to last_calendar_day. A day beyond them has no
// such text; where one can be reached, ask day_text instead.
std::string format_day(CalendarDay day);

// The text of `day`, or none outside the four-digit years.
std::optional<std::string> day_text(CalendarDay day);

// The day `count` days before `day`, or none when it falls before first_calendar_day.
std::optional<CalendarDay> days_before(CalendarDay day, std::uint64_t count);

// The day on which `t` falls at `offset` east of UTC (0: the UTC day).
CalendarDay day_of(UtcInstant t, std::chrono::seconds offset = {});

}  // namespace quillon::time

#pragma once
// Calendar days without time or zone, as the "%Y-%m-%d" texts of tables and arguments. Days are
// counted with std::chrono arithmetic (`day + std::chrono::days{n}`), across months and years.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/time/instant.h"

namespace quillon::time {

using CalendarDay = std::chrono::sys_days;

// Exactly "YYYY-MM-DD" naming a day that exists; errors as those of the date-time reader
// ("premature end of input", "trailing input", "input contains invalid characters",
// "input is out of range").
std::expected<CalendarDay, std::string> parse_day(std::string_view text);

std::string format_day(CalendarDay day);

// The day `count` days before `day`, or none when it falls before the first day an instant can
// hold (about 1677), where format_day could no longer write it.
std::optional<CalendarDay> days_before(CalendarDay day, std::uint64_t count);

// The day on which `t` falls at `offset` east of UTC (0: the UTC day).
CalendarDay day_of(UtcInstant t, std::chrono::seconds offset = {});

}  // namespace quillon::time

#include "core/time/calendar_day.h"

#include "core/time/pattern.h"
#include "core/time/scanner.h"

namespace quillon::time {
namespace {

std::expected<CalendarDay, ScanFault> read_day(std::string_view text) {
  Scanner in{text};
  auto date = in.date();
  if (!date) return std::unexpected(date.error());
  if (auto end = in.end(); !end) return std::unexpected(end.error());
  if (!date->ok()) return std::unexpected(ScanFault::out_of_range);
  return CalendarDay{*date};
}

}  // namespace

std::expected<CalendarDay, std::string> parse_day(std::string_view text) {
  auto day = read_day(text);
  if (!day) return std::unexpected(describe(day.error()));
  return *day;
}

std::string format_day(CalendarDay day) { return format_pattern(UtcInstant{day}, day_form); }

std::optional<CalendarDay> days_before(CalendarDay day, std::uint64_t count) {
  using namespace std::chrono;
  const CalendarDay first = ceil<days>(UtcInstant::min());
  if (day < first || static_cast<std::uint64_t>((day - first).count()) < count) return std::nullopt;
  return day - days{static_cast<std::int64_t>(count)};
}

CalendarDay day_of(UtcInstant t, std::chrono::seconds offset) {
  using namespace std::chrono;
  return floor<days>(floor<seconds>(t) + offset);
}

}  // namespace quillon::time

/*
 * Turns a moment into calendar fields at an offset the caller gives, and asks the C library for
 * the offset of the local zone.
 */
#include "core/time/instant.h"

#include <ctime>

namespace quillon::time {

CivilTime civil_time(UtcInstant t, std::chrono::seconds offset) {
  using namespace std::chrono;
  // Whole seconds first: shifting the nanosecond count could overflow near its limits.
  const auto whole = floor<seconds>(t);
  const auto local = sys_seconds{whole.time_since_epoch() + offset};
  const auto day = floor<days>(local);
  const year_month_day date{day};
  const hh_mm_ss clock{local - day};
  // `whole` was rounded down, so the fraction is never negative: 1 ns before 1970 in UTC gives
  // second 59 and nanosecond 999999999.
  return CivilTime{
      .year = static_cast<int>(date.year()),
      .month = static_cast<unsigned>(date.month()),
      .day = static_cast<unsigned>(date.day()),
      .hour = static_cast<unsigned>(clock.hours().count()),
      .minute = static_cast<unsigned>(clock.minutes().count()),
      .second = static_cast<unsigned>(clock.seconds().count()),
      .nanosecond = static_cast<std::uint32_t>((t - whole).count()),
  };
}

std::chrono::seconds local_offset_at(UtcInstant t) {
  const std::time_t seconds = std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
  std::tm fields{};
  // On failure the zone counts as UTC, and the caller cannot tell.
  if (localtime_r(&seconds, &fields) == nullptr) return std::chrono::seconds{0};
  // Seconds east of UTC, including summer time when it applies at `t`.
  return std::chrono::seconds{fields.tm_gmtoff};
}

}  // namespace quillon::time

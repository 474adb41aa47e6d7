#pragma once
// The N-day periods of the logistics commands: they end at today's local date (the active clock)
// and start N days earlier, both ends included, written "%Y-%m-%d".

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/time/clock.h"

namespace quillon::logistics {

struct LogisticsPeriod {
  std::string from;
  std::string to;
};

// The period of `days` days; a start before the calendar's first representable day fails with
// "Неверное значение {argument}: {days}".
std::expected<LogisticsPeriod, std::string> logistics_period(std::uint32_t days, std::string_view argument);
// The same at the moment `now`.
std::expected<LogisticsPeriod, std::string> logistics_period(std::uint32_t days, std::string_view argument,
                                                             const time::Now& now);

}  // namespace quillon::logistics

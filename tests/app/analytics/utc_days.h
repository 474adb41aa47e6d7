#pragma once
// Fixture dates for reads whose windows SQLite counts from date('now'): days relative to the UTC
// date of the test run.

#include <chrono>
#include <string>

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace quillon::app::test {

inline std::chrono::sys_days utc_today() {
  return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
}

// "%Y-%m-%d" of the day `offset` days after today (before it when negative).
inline std::string utc_day(int offset) {
  return fmt::format("{:%Y-%m-%d}", utc_today() + std::chrono::days(offset));
}

// Today's weekday, 0 = Sunday, as SQLite's strftime('%w') gives it.
inline int utc_weekday() { return static_cast<int>(std::chrono::weekday(utc_today()).c_encoding()); }

}  // namespace quillon::app::test

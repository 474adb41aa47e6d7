/*
 * Turns the text of the scale variable into a factor and applies that factor to durations.
 * Unusable text falls back to 1, which leaves durations as they are.
 */
#include "core/time/time_scale.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

namespace quillon::time {

double time_scale_from(const char* value) {
  if (value == nullptr) return 1.0;
  const char* end = value + std::strlen(value);
  double scale = 0.0;
  const auto [stop, error] = std::from_chars(value, end, scale);
  // The whole text must be read, so "0.5x" is refused; from_chars also accepts "inf" and "nan",
  // hence the finite test.
  if (error == std::errc{} && stop == end && std::isfinite(scale) && scale > 0.0) return scale;
  fmt::print(stderr, "{} value \"{}\" ignored: it is not a positive finite number\n", time_scale_variable,
             value);
  return 1.0;
}

std::chrono::nanoseconds scaled_duration(std::chrono::nanoseconds duration, double scale) {
  if (scale == 1.0) return duration;
  // The product stays a double until both limits are tested, because casting an out-of-range
  // double to an integer is undefined.
  const double scaled = std::round(static_cast<double>(duration.count()) * scale);
  // A factor that pushes a pause past the counter's range makes it "for ever", not negative.
  if (scaled >= static_cast<double>(std::chrono::nanoseconds::max().count())) return std::chrono::nanoseconds::max();
  if (scaled <= static_cast<double>(std::chrono::nanoseconds::min().count())) return std::chrono::nanoseconds::min();
  return std::chrono::nanoseconds{static_cast<std::chrono::nanoseconds::rep>(scaled)};
}

}  // namespace quillon::time

#pragma once
// QUILLON_TIME_SCALE: a factor for every pause of the real clock, so that end-to-end runs can
// shrink the fixed pauses of minutes to milliseconds without changing their order.

#include <chrono>

namespace quillon::time {

inline constexpr char time_scale_variable[] = "QUILLON_TIME_SCALE";

// The factor that `value` (the variable's text, null when unset) asks for: the value when it is a
// positive finite number, else 1. A value that is set but unusable is reported in one line on
// standard error, naming it.
double time_scale_from(const char* value);

// `duration` multiplied by `scale`, rounded to whole nanoseconds.
std::chrono::nanoseconds scaled_duration(std::chrono::nanoseconds duration, double scale);

}  // namespace quillon::time

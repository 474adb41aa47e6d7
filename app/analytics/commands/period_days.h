#pragma once
// Days of the analytics commands' periods. Their texts are "%Y-%m-%d" with a four-digit year, so a
// period computed from them (the one before a chosen period, a shortened window) may leave the
// years 0000 to 9999 that such a text can name; such a day has no text (time::day_text), and the
// command answers `outside_calendar` instead.

#include <string_view>

namespace quillon::analytics {

inline constexpr std::string_view outside_calendar = "Период выходит за пределы календаря";

}  // namespace quillon::analytics

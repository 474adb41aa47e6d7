#pragma once
// The period as long as a chosen one that ends the day before it: for 2024-03-10..2024-03-16 it is
// 2024-03-03..2024-03-09. A chosen period whose end comes before its start gives one that ends
// before it starts.

#include <expected>
#include <string>
#include <string_view>

namespace quillon::analytics {

struct PeriodDays {
  std::string from;
  std::string to;
};

// The errors are the commands' texts: "Invalid date_from: …" / "Invalid date_to: …" for a day that is
// not "%Y-%m-%d", `outside_calendar` for a period no such text can name.
std::expected<PeriodDays, std::string> preceding_period(std::string_view date_from, std::string_view date_to);

}  // namespace quillon::analytics

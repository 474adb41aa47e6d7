/*
 * Parses a day from left to right: each helper takes what it read off the front of the same view,
 * so the order of the calls is the grammar, and the first failure ends the parse with its text.
 * Whether the day exists is checked last, once nothing is left over.
 */
#include "app/sync/range/day_argument.h"

namespace quillon::sync {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads `min`..`max` digits from the front of `text`; the error names what was there instead.
std::expected<unsigned, std::string> read_number(std::string_view& text, std::size_t min, std::size_t max) {
  std::size_t length = 0;
  unsigned value = 0;
  // Stops at `max` digits, so in "20245-01-01" the fifth digit is left for read_dash to refuse. No
  // caller asks for more than four digits, far below what `value` can hold.
  while (length < max && length < text.size() && is_digit(text[length])) {
    value = value * 10 + static_cast<unsigned>(text[length] - '0');
    ++length;
  }
  if (length < min) {
    // "2024-" ran out of text, while "2024-x" met a wrong character.
    return std::unexpected(std::string{length == text.size() ? "premature end of input" : "input contains invalid characters"});
  }
  text.remove_prefix(length);
  return value;
}

std::expected<void, std::string> read_dash(std::string_view& text) {
  if (text.empty()) return std::unexpected(std::string{"premature end of input"});
  if (text.front() != '-') return std::unexpected(std::string{"input contains invalid characters"});
  text.remove_prefix(1);
  return {};
}

}  // namespace

std::expected<time::CalendarDay, std::string> parse_day_argument(std::string_view text) {
  auto year = read_number(text, 4, 4);
  if (!year) return std::unexpected(year.error());
  if (auto dash = read_dash(text); !dash) return std::unexpected(dash.error());
  auto month = read_number(text, 1, 2);
  if (!month) return std::unexpected(month.error());
  if (auto dash = read_dash(text); !dash) return std::unexpected(dash.error());
  auto day = read_number(text, 1, 2);
  if (!day) return std::unexpected(day.error());
  if (!text.empty()) return std::unexpected(std::string{"trailing input"});
  const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(*year)}, std::chrono::month{*month},
                                         std::chrono::day{*day}};
  // Enough digits may still name no day, as 2023-02-29 or month 13 do.
  if (!date.ok()) return std::unexpected(std::string{"input is out of range"});
  return time::CalendarDay{date};
}

}  // namespace quillon::sync

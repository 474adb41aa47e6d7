/*
 * Turns single statement cells into values and finds a column by its title. Dates are read in
 * layers: read_operation_date deals with a time of day and a short year around
 * parse_statement_date, which leaves its three numbers to read_integer. A value is given only when
 * the whole text fits the expected form, so a cell with stray characters after a number gives none
 * and not a partial value. Nothing is kept between calls.
 */
#include "app/ledger/bank_parsers/statement_cells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/text/decimal_text.h"
#include "core/text/lower_case.h"
#include "core/text/white_space.h"
#include "fmt/format.h"

namespace quillon::ledger {
namespace {

// Whether `text` is one optional sign and an unsigned decimal as a whole.
bool is_decimal_number(std::string_view text) {
  if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
  return text::is_unsigned_decimal(text);
}

// An unsigned or signed decimal integer that fills `part`, with an optional leading "+" (and "-"
// only where `Integer` is signed).
template <class Integer>
std::optional<Integer> read_integer(std::string_view part) {
  // std::from_chars takes no leading "+", so one is removed here; a second one, as in "++5", is
  // refused below.
  if (part.starts_with('+')) part.remove_prefix(1);
  if (part.empty() || part.front() == '+') return std::nullopt;
  if (part.front() == '-' && (!std::is_signed_v<Integer> || part.size() == 1 || text::digits_at(part, 1) == 0)) {
    return std::nullopt;
  }
  Integer value{};
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // The end test refuses a number followed by anything else, such as "5a"; a number outside the
  // range of `Integer` arrives here as an error.
  if (error != std::errc{} || end != part.data() + part.size()) return std::nullopt;
  return value;
}

// Whether `text` is a time of day, "H:MM" or "H:MM:SS" with one or two hour digits.
bool is_time_of_day(std::string_view text) {
  const std::size_t hour_digits = text::digits_at(text, 0);
  if (hour_digits < 1 || hour_digits > 2) return false;
  const auto two_digits_below = [&](std::size_t at, int limit) {
    return at + 2 <= text.size() && text::digits_at(text, at) >= 2 &&
           (text[at] - '0') * 10 + (text[at + 1] - '0') < limit;
  };
  // At most two digits get this far, so std::stoi cannot throw.
  const int hour = std::stoi(std::string(text.substr(0, hour_digits)));
  if (hour > 23 || text.size() <= hour_digits || text[hour_digits] != ':') return false;
  // For "9:05:30" the minutes start at 2, the second ":" is at 4 and the seconds end at 7, the
  // text's size. "9:055" passes the minutes test but fails on the missing ":".
  std::size_t at = hour_digits + 1;
  if (!two_digits_below(at, 60)) return false;
  at += 2;
  if (at == text.size()) return true;
  return text[at] == ':' && two_digits_below(at + 1, 60) && at + 3 == text.size();
}

}  // namespace

std::optional<std::size_t> find_column(std::span<const std::string> header,
                                       std::span<const std::string_view> aliases) {
  std::vector<std::string> lowered_aliases;
  lowered_aliases.reserve(aliases.size());
  for (const std::string_view alias : aliases) lowered_aliases.push_back(text::lower_case(alias));
  // The cells are the outer loop, which is what makes the leftmost match win whichever alias it
  // holds.
  for (std::size_t index = 0; index < header.size(); ++index) {
    const std::string cell = text::lower_case(text::trim_white_space(header[index]));
    const bool matches = std::ranges::any_of(
        lowered_aliases, [&](const std::string& alias) { return cell.find(alias) != std::string::npos; });
    if (matches) return index;
  }
  return std::nullopt;
}

std::optional<double> parse_amount(std::string_view cell) {
  std::string number = text::remove_white_space(cell);
  if (number.empty()) return std::nullopt;
  // "1 234,56" has become "1234,56" and now reads as "1234.56"; "1,234.56" turns into "1.234.56"
  // and is refused below.
  std::ranges::replace(number, ',', '.');
  // This check has to come before std::from_chars, which would stop quietly after the 12 of
  // "12abc" and also accepts "inf" and "nan"; `end` is not looked at later.
  if (!is_decimal_number(number)) return std::nullopt;
  std::string_view digits = number;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // std::from_chars reports both overflow and underflow with this error and leaves `value` unset,
  // so the exponent's sign tells them apart: "1e-400" gives 0.0, "1e400" gives none.
  if (error == std::errc::result_out_of_range) {
    // Too small to be told from zero reads as zero; too large to be finite reads as nothing.
    const bool tiny = digits.find("e-") != std::string_view::npos || digits.find("E-") != std::string_view::npos;
    if (!tiny) return std::nullopt;
    return digits.starts_with('-') ? -0.0 : 0.0;
  }
  if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::string> parse_statement_date(std::string_view cell) {
  const std::string_view date = text::trim_white_space(cell);
  if (date.empty()) return std::nullopt;
  const std::size_t first_point = date.find('.');
  if (first_point == std::string_view::npos) return std::nullopt;
  const std::size_t second_point = date.find('.', first_point + 1);
  // Exactly two points are required, so "05.03" and "05.03.2024." both give none.
  if (second_point == std::string_view::npos || date.find('.', second_point + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const auto day = read_integer<std::uint32_t>(date.substr(0, first_point));
  const auto month = read_integer<std::uint32_t>(date.substr(first_point + 1, second_point - first_point - 1));
  const auto year = read_integer<std::int32_t>(date.substr(second_point + 1));
  // The day is not checked against the month: "31.02.2024" gives "2024-02-31".
  if (!day || !month || !year || *day < 1 || *day > 31 || *month < 1 || *month > 12) return std::nullopt;
  return fmt::format("{:04}-{:02}-{:02}", *year, *month, *day);
}

// "05.03.24 9:05" is cut at the space, its time is checked and dropped, "05.03.24" reads as
// "0024-03-05", and the year is then widened to give "2024-03-05". Text after the space that is
// not a time makes the whole cell unreadable.
std::optional<std::string> read_operation_date(std::string_view cell) {
  std::string_view date = text::trim_white_space(cell);
  if (const std::size_t space = date.find(' '); space != std::string_view::npos) {
    if (!is_time_of_day(text::trim_white_space(date.substr(space)))) return std::nullopt;
    date = date.substr(0, space);
  }
  auto read = parse_statement_date(date);
  if (!read) return std::nullopt;
  // The year's length is taken from the cell and not from the result, where "24" and "0024" look
  // the same; only the former is widened.
  const std::size_t year_at = date.rfind('.') + 1;
  const bool two_digit_year = date.size() - year_at == 2 && text::digits_at(date, year_at) == 2;
  if (two_digit_year) read->replace(0, 4, fmt::format("{:04}", 2000 + std::stoi(read->substr(0, 4))));
  return read;
}

}  // namespace quillon::ledger

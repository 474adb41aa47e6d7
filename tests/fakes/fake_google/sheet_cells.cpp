/*
 * Turns what a client sends into a stored cell and renders cells back as displayed text or raw
 * values. Input text is tried as a date, a percent and a decimal-comma number, in that order,
 * before it stays text. Numbers are held as double, with the format deciding whether they display
 * as a date, a percent or plain.
 */
#include "tests/fakes/fake_google/sheet_cells.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <string_view>

#include <fmt/format.h>

namespace quillon::fakes {
namespace {

// Day 0 of the service's serial dates.
constexpr std::chrono::sys_days serial_epoch = std::chrono::year{1899} / 12 / 30;

// Empty text is refused, which is what rejects "5," and a lone sign. The cast is needed because
// isdigit is undefined for negative char values.
bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::optional<double> iso_date_serial(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !all_digits(text.substr(0, 4)) ||
      !all_digits(text.substr(5, 2)) || !all_digits(text.substr(8, 2))) {
    return std::nullopt;
  }
  const auto number = [&](std::size_t at, std::size_t size) {
    int value = 0;
    std::from_chars(text.data() + at, text.data() + at + size, value);
    return value;
  };
  const std::chrono::year_month_day day{std::chrono::year{number(0, 4)},
                                        std::chrono::month{static_cast<unsigned>(number(5, 2))},
                                        std::chrono::day{static_cast<unsigned>(number(8, 2))}};
  // Refuses impossible dates, so 2023-02-30 stays text.
  if (!day.ok()) return std::nullopt;
  // Counts days from the epoch: 1900-01-01 gives 2.
  return static_cast<double>((std::chrono::sys_days{day} - serial_epoch).count());
}

// An optional sign, digits, and an optional comma with digits: the locale's plain number.
std::optional<double> locale_number(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  const auto comma = digits.find(',');
  if (!all_digits(digits.substr(0, comma)) || (comma != std::string_view::npos && !all_digits(digits.substr(comma + 1)))) {
    return std::nullopt;
  }
  // from_chars does not accept a leading '+', so it is dropped. "+12,5" becomes "12.5"; "12.5" as
  // typed was refused above and stays text.
  std::string plain{text.front() == '+' ? text.substr(1) : text};
  std::ranges::replace(plain, ',', '.');
  double value = 0;
  std::from_chars(plain.data(), plain.data() + plain.size(), value);
  return value;
}

std::string locale_text(double number) {
  std::string text = fmt::format("{}", number);
  std::ranges::replace(text, '.', ',');
  return text;
}

std::string iso_date(double serial) {
  // The cast drops any fraction of a day.
  const std::chrono::year_month_day day{serial_epoch + std::chrono::days{static_cast<long>(serial)}};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                     static_cast<unsigned>(day.day()));
}

FakeCell entered_text(const std::string& text) {
  if (text.empty()) return {};
  // A leading apostrophe forces text, so it is tested before the parsers: "'5" is stored as the
  // text 5.
  if (text.front() == '\'') return {text.substr(1)};
  if (const auto serial = iso_date_serial(text)) return {*serial, CellFormat::date};
  if (text.back() == '%') {
    // "12,5%" is stored as 0.125; "abc%" falls through and stays text.
    if (const auto percent = locale_number(std::string_view{text}.substr(0, text.size() - 1))) {
      return {*percent / 100, CellFormat::percent};
    }
  }
  if (const auto number = locale_number(text)) return {*number};
  return {text};
}

}  // namespace

FakeCell user_entered(const json::Value& input) {
  if (const auto* text = input.get_if<std::string>()) return entered_text(*text);
  // Integers become double so that the renderers have one number type to handle.
  if (const auto* integer = input.get_if<std::int64_t>()) return {static_cast<double>(*integer)};
  if (const auto* real = input.get_if<double>()) return {*real};
  if (const auto* flag = input.get_if<bool>()) return {*flag};
  return {};
}

std::string formatted_value(const FakeCell& cell) {
  if (const auto* text = cell.value.get_if<std::string>()) return *text;
  if (const auto* flag = cell.value.get_if<bool>()) return *flag ? "TRUE" : "FALSE";
  const auto* number = cell.value.get_if<double>();
  if (number == nullptr) return {};
  switch (cell.format) {
    case CellFormat::date:
      return iso_date(*number);
    // For 0.07 the product is 7.000000000000001, which rounding to nine decimals brings back to 7.
    case CellFormat::percent:
      // Rounded so that the product's binary noise does not show.
      return locale_text(std::round(*number * 100 * 1e9) / 1e9) + "%";
    case CellFormat::automatic:
      break;
  }
  return locale_text(*number);
}

json::Value unformatted_value(const FakeCell& cell, bool dates_as_text) {
  if (cell.value.is_null()) return std::string{};
  const auto* number = cell.value.get_if<double>();
  if (number == nullptr) return cell.value;
  if (cell.format == CellFormat::date && dates_as_text) return formatted_value(cell);
  // Whole numbers go back as integers, 2.0 as 2. Below 1e15 a double holds them exactly and the
  // cast cannot overflow.
  if (std::floor(*number) == *number && std::fabs(*number) < 1e15) return static_cast<std::int64_t>(*number);
  return *number;
}

}  // namespace quillon::fakes

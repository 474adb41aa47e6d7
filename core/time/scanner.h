#pragma once
// A cursor over date and time text shared by the date-time and calendar-day readers, so that both
// report the same four failures in the same way.

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace quillon::time {

enum class ScanFault { premature_end, trailing_input, invalid_characters, out_of_range };

// The fixed English text of a failure ("premature end of input", ...).
std::string describe(ScanFault fault);

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool at_end() const { return position_ == text_.size(); }
  // The next character; only valid when not at the end.
  char peek() const { return text_[position_]; }
  void skip(std::size_t count = 1) { position_ += count; }
  std::string_view rest() const { return text_.substr(position_); }

  // Exactly `count` decimal digits as a number.
  std::expected<int, ScanFault> digits(int count);
  // A number of exactly `count` digits that must lie in [low, high].
  std::expected<int, ScanFault> digits_in_range(int count, int low, int high);
  // Exactly the character `expected`.
  std::expected<void, ScanFault> literal(char expected);
  // Case-insensitive ASCII word; a cut-off prefix of it is a premature end.
  std::expected<void, ScanFault> word_ignoring_case(std::string_view word);
  // "YYYY-MM-DD" with the month in 1..12 and the day in 1..31; whether that day exists in its
  // month is left to the caller, which may have more text to read first.
  std::expected<std::chrono::year_month_day, ScanFault> date();
  // Succeeds only when nothing is left.
  std::expected<void, ScanFault> end() const;

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace quillon::time

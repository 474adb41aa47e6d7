/*
 * Parses RFC 3339 texts in two stages and writes instants back in several zone styles. The first
 * stage scans the fields in order and stops at the first fault; the second checks what needs the
 * whole text and forms the UTC nanosecond count. Faults stay enum values inside and become
 * messages only at the public function. Writing goes through one formatter, which differs by
 * caller in offset and zone suffix.
 */
#include "core/time/rfc3339.h"

#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "core/time/scanner.h"

namespace quillon::time {
namespace {

using namespace std::chrono;

// The fields as written, in local time at `offset`. The date may not exist and the offset may be
// too large until to_instant has checked them.
struct ReadDateTime {
  year_month_day date;
  seconds time_of_day{0};
  nanoseconds fraction{0};
  seconds offset{0};
};

// The fraction after the decimal point: at least one digit, the first nine kept.
std::expected<nanoseconds, ScanFault> read_fraction(Scanner& in) {
  auto first = in.digits(1);
  if (!first) return std::unexpected(first.error());
  std::int64_t value = *first;
  int kept = 1;
  while (!in.at_end() && in.peek() >= '0' && in.peek() <= '9') {
    // Digits after the ninth are consumed but dropped, so the value is cut and not rounded:
    // ".1234567899" gives 123456789 ns.
    if (kept < 9) {
      value = value * 10 + (in.peek() - '0');
      ++kept;
    }
    in.skip();
  }
  // Scales a short fraction up to nanoseconds: ".5" is read as 5 and becomes 500000000.
  for (; kept < 9; ++kept) value *= 10;
  return nanoseconds{value};
}

// "Z", "z", "UTC" in any case, or a signed "hh:mm". Hours above 23 are refused later, as the
// other range failures that need the whole text read first.
std::expected<seconds, ScanFault> read_zone(Scanner& in) {
  if (in.at_end()) return std::unexpected(ScanFault::premature_end);
  const char first = in.peek();
  if (first == 'Z' || first == 'z') {
    in.skip();
    return seconds{0};
  }
  if (first == 'U' || first == 'u') {
    if (auto word = in.word_ignoring_case("UTC"); !word) return std::unexpected(word.error());
    return seconds{0};
  }
  if (first != '+' && first != '-') return std::unexpected(ScanFault::invalid_characters);
  in.skip();
  auto hours = in.digits(2);
  if (!hours) return std::unexpected(hours.error());
  if (auto colon = in.literal(':'); !colon) return std::unexpected(colon.error());
  auto minutes = in.digits_in_range(2, 0, 59);
  if (!minutes) return std::unexpected(minutes.error());
  // The sign covers hours and minutes together: "-05:30" is -19800 s, not -5 h plus 30 min.
  const seconds magnitude = std::chrono::hours{*hours} + std::chrono::minutes{*minutes};
  return first == '-' ? -magnitude : magnitude;
}

std::expected<ReadDateTime, ScanFault> read_date_time(std::string_view text) {
  Scanner in{text};
  ReadDateTime read;
  // Fields are range-checked as soon as they are read; whether the day exists in its month is
  // checked only once the whole text is read, so trailing input is reported first.
  auto date = in.date();
  if (!date) return std::unexpected(date.error());
  read.date = *date;

  if (in.at_end()) return std::unexpected(ScanFault::premature_end);
  if (const char separator = in.peek(); separator != 'T' && separator != 't' && separator != ' ') {
    return std::unexpected(ScanFault::invalid_characters);
  }
  in.skip();

  auto hour = in.digits_in_range(2, 0, 23);
  if (!hour) return std::unexpected(hour.error());
  if (auto colon = in.literal(':'); !colon) return std::unexpected(colon.error());
  auto minute = in.digits_in_range(2, 0, 59);
  if (!minute) return std::unexpected(minute.error());
  if (auto colon = in.literal(':'); !colon) return std::unexpected(colon.error());
  // Admits 60 for leap seconds, in whatever minute it stands. The sum below carries it over, so
  // 23:59:60 becomes 00:00:00 of the next day.
  auto second = in.digits_in_range(2, 0, 60);
  if (!second) return std::unexpected(second.error());
  read.time_of_day = hours{*hour} + minutes{*minute} + seconds{*second};

  if (!in.at_end() && in.peek() == '.') {
    in.skip();
    auto fraction = read_fraction(in);
    if (!fraction) return std::unexpected(fraction.error());
    read.fraction = *fraction;
  }
  auto offset = read_zone(in);
  if (!offset) return std::unexpected(offset.error());
  read.offset = *offset;
  if (auto end = in.end(); !end) return std::unexpected(end.error());
  return read;
}

std::expected<UtcInstant, ScanFault> to_instant(const ReadDateTime& read) {
  // ok() must come before sys_days, which accepts a day that does not exist and moves it into the
  // next month. An offset of "+23:59" passes, "+24:00" does not.
  if (!read.date.ok() || abs(read.offset) >= hours{24}) return std::unexpected(ScanFault::out_of_range);
  // The offset is subtracted because it lies east of UTC: 12:00 at +02:00 is 10:00 UTC.
  const seconds whole =
      sys_days{read.date}.time_since_epoch() + read.time_of_day - read.offset;
  // The instant counts nanoseconds in 64 bits; check the product before forming it.
  const __int128 total = static_cast<__int128>(whole.count()) * 1'000'000'000 + read.fraction.count();
  // The limits lie in the years 1677 and 2262, so a well-formed text of the year 9999 ends here as
  // out of range.
  if (total > std::numeric_limits<std::int64_t>::max() || total < std::numeric_limits<std::int64_t>::min()) {
    return std::unexpected(ScanFault::out_of_range);
  }
  return UtcInstant{nanoseconds{static_cast<std::int64_t>(total)}};
}

// Picks the shortest of no, three, six or nine digits that loses nothing: 500000000 gives ".500"
// and 1500000 gives ".001500".
std::string fraction_text(std::uint32_t nanosecond) {
  if (nanosecond == 0) return "";
  if (nanosecond % 1'000'000 == 0) return fmt::format(".{:03}", nanosecond / 1'000'000);
  if (nanosecond % 1'000 == 0) return fmt::format(".{:06}", nanosecond / 1'000);
  return fmt::format(".{:09}", nanosecond);
}

std::string offset_text(seconds offset) {
  // Splitting the magnitude keeps the minus sign out of both numbers: -19800 s is 330 minutes and
  // gives "-05:30".
  const auto magnitude = duration_cast<minutes>(abs(offset));
  return fmt::format("{}{:02}:{:02}", offset < seconds{0} ? '-' : '+', magnitude.count() / 60,
                     magnitude.count() % 60);
}

// `zone` is written as given, so the caller must pass the text that matches `offset`.
std::string format_with_zone(UtcInstant t, seconds offset, std::string_view zone) {
  const CivilTime c = civil_time(t, offset);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{}", c.year, c.month, c.day, c.hour, c.minute,
                     c.second, fraction_text(c.nanosecond), zone);
}

}  // namespace

std::expected<UtcInstant, std::string> parse_rfc3339(std::string_view text) {
  auto read = read_date_time(text);
  if (!read) return std::unexpected(describe(read.error()));
  auto instant = to_instant(*read);
  if (!instant) return std::unexpected(describe(instant.error()));
  return *instant;
}

std::string format_rfc3339_utc_z(UtcInstant t) { return format_with_zone(t, seconds{0}, "Z"); }

std::string format_rfc3339_utc_offset(UtcInstant t) { return format_with_zone(t, seconds{0}, "+00:00"); }

std::string format_rfc3339_local(UtcInstant t, seconds offset) {
  // The text can show whole minutes only; the wall-clock part follows it so the two agree.
  const seconds shown = duration_cast<minutes>(offset);
  return format_with_zone(t, shown, offset_text(shown));
}

// The offset is the one in force at `t`, not today's, so a summer instant keeps summer time when
// written in winter.
std::string format_rfc3339_local(UtcInstant t) { return format_rfc3339_local(t, local_offset_at(t)); }

std::string stored_rfc3339_spelling(std::string_view text) {
  std::string spelled(text);
  // Text that does not parse comes back unchanged. Past this test the text is longer than ten
  // characters, so the index below is in range.
  if (!parse_rfc3339(text)) return spelled;
  constexpr std::size_t separator = 10;  // after "YYYY-MM-DD"
  spelled[separator] = 'T';
  // Only a final "z" is changed; "utc" in any case and numeric offsets stay as written.
  if (spelled.back() == 'z') spelled.back() = 'Z';
  return spelled;
}

// Also true for text that does not parse, since that comes back unchanged, so callers that need a
// valid time must parse it as well.
bool has_stored_rfc3339_spelling(std::string_view text) { return stored_rfc3339_spelling(text) == text; }

}  // namespace quillon::time

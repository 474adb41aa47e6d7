#pragma once
// RFC 3339 date-times: the one reader, and the writers of the three forms the files, tables and
// records use. All writers share one fraction rule: none when the sub-second part is zero, else 3, 6
// or 9 digits, the fewest that show it exactly.

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "core/time/instant.h"

namespace quillon::time {

// Reads "YYYY-MM-DD", "T", "t" or a blank, "hh:mm:ss", an optional fraction, then the zone: "Z", "z",
// "UTC" in any letter case, or "+hh:mm"/"-hh:mm". The result is converted to UTC. Digits of the
// fraction past the ninth are read and dropped. A leap second (":60") reads as the next second.
// Errors, exactly: "premature end of input", "trailing input", "input contains invalid characters",
// "input is out of range" (also for moments outside the instant's range, about 1677 to 2262).
std::expected<UtcInstant, std::string> parse_rfc3339(std::string_view text);

// A date-time as the marketplace wrote it, in the one spelling that is stored: "T" between date and
// time and "Z" for UTC in upper case, everything else (the date, the fraction, the offset) as
// written. Text that is not an RFC 3339 date-time is answered unchanged.
std::string stored_rfc3339_spelling(std::string_view text);
// Whether `stored_rfc3339_spelling` leaves the text as it is.
bool has_stored_rfc3339_spelling(std::string_view text);

// 2024-03-05T10:07:09.123Z: vault files and records.
std::string format_rfc3339_utc_z(UtcInstant t);
// 2024-03-05T10:07:09.123+00:00: `_meta`, notifications, response tables.
std::string format_rfc3339_utc_offset(UtcInstant t);
// 2024-03-05T13:07:09.123+03:00: wall-clock time at `offset` east of UTC, with that offset
// (minutes of it; local offsets in use have no seconds).
std::string format_rfc3339_local(UtcInstant t, std::chrono::seconds offset);
// The same in the process's local time zone.
std::string format_rfc3339_local(UtcInstant t);

}  // namespace quillon::time

#pragma once
// The fixed date and time text forms of tables, logs and file names, written from one instant.

#include <chrono>
#include <string>
#include <string_view>

#include "core/time/instant.h"

namespace quillon::time {

// Sync log and datetime('now') columns.
inline constexpr std::string_view date_time_form = "%Y-%m-%d %H:%M:%S";
// Stamps inside file names (snapshots).
inline constexpr std::string_view file_stamp_form = "%Y%m%dT%H%M%S";
// Stamps inside export archive names.
inline constexpr std::string_view archive_stamp_form = "%Y%m%d-%H%M%S";
// Whole-second UTC stamps of promotion rows.
inline constexpr std::string_view utc_seconds_form = "%Y-%m-%dT%H:%M:%SZ";
// Calendar days.
inline constexpr std::string_view day_form = "%Y-%m-%d";

// Writes `pattern` with %Y (four-digit year), %m, %d, %H, %M, %S (two digits each) and %% replaced
// by the wall-clock fields of `t` at `offset` east of UTC (0: UTC); every other character, an
// unknown directive included, is copied as it is.
std::string format_pattern(UtcInstant t, std::string_view pattern, std::chrono::seconds offset = {});

// The same in the process's local time zone.
std::string format_pattern_local(UtcInstant t, std::string_view pattern);

}  // namespace quillon::time

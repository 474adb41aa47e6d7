#pragma once
// The answer of `get_sync_gaps`: which days up to yesterday the store is missing.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/fwd.h"

namespace quillon::app {

// A range of days, both ends included, as "%Y-%m-%d" texts.
using DayRange = std::pair<std::string, std::string>;

struct SyncGaps {
  bool cold_start = false;  // nothing covered and nothing to fetch: no dated synchronisation yet
  std::string yesterday;
  std::optional<std::string> coverage_from;  // none on a cold start
  std::optional<std::string> coverage_to;
  std::uint64_t missing_days = 0;  // the days of `ranges`, both ends counted
  std::vector<DayRange> ranges;
  std::uint64_t total_days_to_fetch = 0;
  // The days whose penalties and deductions the compliance pass still owes (it lost them, or its run
  // stopped before it), ascending, so that a page showing them can say they are not loaded; left out
  // of the record when there are none.
  std::vector<std::string> compliance_owed_days;
  // The days whose penalties and deductions a run had (the compliance pass of a single day, or a
  // compliance refresh) and no later run owes, ascending; left out when there are none. Only these
  // may a page call free of penalties.
  std::vector<std::string> compliance_fetched_days;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::app

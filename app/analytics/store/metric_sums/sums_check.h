#pragma once
// The integrity check of the kept sums against the rows they sum (app/db/schema/metric_sums_tables.h).
// It compares every day cell, month cell and weighted means' part with the GROUP BY of the rows of
// `normalized_metrics`. A difference is a row written, changed or deleted past the sums, by another
// program. The check reads every row, so it runs when the seller asks for it. The check after each
// start compares only the days' counts and sums of values (sums_build.h).
//
// Runs on a connection whose lock the caller holds.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

struct SumsCheck {
  bool kept = false;                    // whether the vault keeps sums at all; unchecked when not
  std::int64_t cells_differing = 0;
  std::vector<std::string> first_differences;  // the first few, as "<table> <key>: хранится …, по строкам …"
};

// A cell differs when its count does, or a sum by more than 1e-9 of its size.
std::expected<SumsCheck, sqlite::Error> check_kept_sums(sqlite::Connection& connection);

}  // namespace quillon::analytics

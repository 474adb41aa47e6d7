#pragma once
// Where a period's per-product sums of `normalized_metrics` come from: the kept month cells of the
// months the period holds whole, and the rows of the days it takes from the months at its two ends.
// A month at an end whose stored days all lie inside the period counts as whole (the last month of
// a period that ends on the last stored day, say). Without kept sums every day comes from the rows.
//
// Runs on a connection whose lock the caller holds.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// The days `from` to `to`, both included, compared as text.
struct RowDays {
  std::string from;
  std::string to;
};

struct PeriodCells {
  // "YYYY-MM" texts; no month when first_month is after last_month.
  std::string first_month = "1";
  std::string last_month = "0";
  std::vector<RowDays> row_days;

  bool has_months() const { return first_month <= last_month; }
};

std::expected<PeriodCells, sqlite::Error> plan_period_cells(sqlite::Connection& connection, std::string_view date_from,
                                                            std::string_view date_to);

}  // namespace quillon::analytics

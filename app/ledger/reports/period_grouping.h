#pragma once
// The period grouping that the three period reports share: a `groupBy` text chooses one of four
// fixed SQL expressions over the column `date`, whose value is the period label. Week labels are
// the week's Monday ("2024-03-04"), quarters "2024-Q1", years "2024"; every other text, "day" and
// "Month" included, groups by month ("2024-03"). The labels of one grouping sort as text.
//
// The expression is the only text a report splices into its SQL; every value is bound.

#include <cstddef>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::ledger {

// The grouping a command asks for when its `groupBy` is absent or null.
inline constexpr std::string_view default_group_by = "month";

// Exact, case-sensitive: "week", "quarter", "year", else the month expression.
std::string_view dds_period_expr(std::string_view group_by);

// The labels of the paid rows dated `from` to `to` (text comparison, both included), of every
// direction and account, ascending. The caller holds the Database lock.
std::expected<std::vector<std::string>, sqlite::Error> paid_periods(sqlite::Connection& connection,
                                                                    std::string_view period_expr,
                                                                    std::string_view from, std::string_view to);

// Each label's place in `periods`.
std::map<std::string, std::size_t> period_positions(const std::vector<std::string>& periods);

}  // namespace quillon::ledger

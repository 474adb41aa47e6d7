#pragma once
// The supply plan a page at a time, for its tab: the rows of one filter from an offset, the counts
// of the tab's three filters and the plan's figures, the plan itself computed once for its window
// and kept while nothing is written (supply_plan.h). A large cabinet's plan runs to thousands of
// rows; a page of them is what the tab draws.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/logistics/supply_plan.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::logistics {

// The rows of each of the tab's filters: every row, those to a district with a warehouse already,
// and the new supplies.
struct SupplyPlanCounts {
  std::uint64_t all = 0;
  std::uint64_t existing = 0;
  std::uint64_t new_supplies = 0;  // "new"

  static const json::RecordTable& json_table();
};

struct SupplyPlanPage {
  std::uint32_t window_days = 0;
  std::uint64_t skus_planned = 0;
  std::vector<std::string> warnings;
  SupplyPlanCounts counts;
  std::vector<SupplyPlanRow> rows;  // the filter's rows in the plan's order, from the offset

  static const json::RecordTable& json_table();
};

// A page of at most this many rows.
inline constexpr std::uint32_t most_plan_page_rows = 500;

// The command `get_supply_plan_page`: the filter "all" (the default), "existing" or "new"; at most
// `limit` rows (100 when absent, at most 500) from `offset` (0 when absent). Errors: "Неверное
// значение filter: {}" and those of `get_supply_plan`.
std::expected<SupplyPlanPage, std::string> get_supply_plan_page(std::optional<std::uint32_t> window_days,
                                                                std::optional<std::string> filter,
                                                                std::optional<std::uint32_t> offset,
                                                                std::optional<std::uint32_t> limit,
                                                                app::AppState& state);

}  // namespace quillon::logistics

/*
 * Serves the supply plan in pages. get_supply_plan_page turns the filter name into a row test with
 * filter_of, takes the shared plan from kept_supply_plan, counts the rows of each filter and
 * copies out the requested slice. The plan itself is never changed, so differing pages and filters
 * can draw on the same one.
 */
#include "app/logistics/supply_plan_page.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <fmt/format.h>

#include "core/json/record.h"

namespace quillon::logistics {

const json::RecordTable& SupplyPlanCounts::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SupplyPlanCounts", {
      field<&SupplyPlanCounts::all>("all"),
      field<&SupplyPlanCounts::existing>("existing"),
      field<&SupplyPlanCounts::new_supplies>("new"),
  }};
  return table;
}

const json::RecordTable& SupplyPlanPage::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SupplyPlanPage", {
      field<&SupplyPlanPage::window_days>("window_days"),
      field<&SupplyPlanPage::skus_planned>("skus_planned"),
      field<&SupplyPlanPage::warnings>("warnings"),
      field<&SupplyPlanPage::counts>("counts"),
      field<&SupplyPlanPage::rows>("rows"),
  }};
  return table;
}

namespace {

constexpr std::uint32_t default_page_rows = 100;

using RowTest = std::function<bool(const SupplyPlanRow&)>;

std::expected<RowTest, std::string> filter_of(const std::optional<std::string>& filter) {
  // Only an absent filter means "all"; an empty string is refused like any other unknown name.
  const std::string name = filter.value_or("all");
  if (name == "all") return [](const SupplyPlanRow&) { return true; };
  if (name == "existing") return [](const SupplyPlanRow& row) { return !row.is_new_supply; };
  if (name == "new") return [](const SupplyPlanRow& row) { return row.is_new_supply; };
  return std::unexpected(fmt::format("Неверное значение filter: {}", name));
}

}  // namespace

std::expected<SupplyPlanPage, std::string> get_supply_plan_page(std::optional<std::uint32_t> window_days,
                                                                std::optional<std::string> filter,
                                                                std::optional<std::uint32_t> offset,
                                                                std::optional<std::uint32_t> limit,
                                                                app::AppState& state) {
  // The filter is checked first, so a wrong name costs no plan computation.
  const auto keeps = filter_of(filter);
  if (!keeps) return std::unexpected(std::move(keeps.error()));
  auto kept = kept_supply_plan(window_days, state);
  if (!kept) return std::unexpected(std::move(kept.error()));
  // kept holds the shared pointer, so this reference stays valid to the end of the function.
  const SupplyPlan& plan = **kept;

  SupplyPlanPage page{plan.window_days, plan.skus_planned, plan.warnings};
  // The counts cover the whole plan, whatever the filter, offset and limit.
  page.counts.all = plan.rows.size();
  page.counts.new_supplies = static_cast<std::uint64_t>(std::ranges::count_if(plan.rows, &SupplyPlanRow::is_new_supply));
  page.counts.existing = page.counts.all - page.counts.new_supplies;
  const std::uint64_t first = offset.value_or(0);
  const std::uint64_t most = std::min(limit.value_or(default_page_rows), most_plan_page_rows);
  std::uint64_t seen = 0;
  for (const SupplyPlanRow& row : plan.rows) {
    // Tested before the row is taken, so a limit of 0 gives an empty page.
    if (page.rows.size() == most) break;
    if (!(*keeps)(row)) continue;
    // seen counts only rows that pass the filter: offset 100 with limit 50 skips matches 0 to 99
    // and takes 100 to 149. An offset past the last match gives no rows.
    if (seen++ >= first) page.rows.push_back(row);
  }
  return page;
}

}  // namespace quillon::logistics

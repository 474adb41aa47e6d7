/*
 * Turns the snapshot rows of a refresh run into one scored row per warehouse. The rows are first
 * gathered into a group per warehouse, then each group is reduced to averages, medians, counts and
 * a priority, with names and district filled in from the two lookup maps. The finished rows are
 * sorted last. Nothing is kept between calls, so the result depends on the arguments alone.
 */
#include "app/wb_public/speed_engine.h"

#include <algorithm>
#include <numeric>

#include "app/logistics/rounding.h"
#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::wb_public {
namespace {

using logistics::round_to;

// 0.6 at one day or less, falling in a straight line to 0 at three days.
double speed_part(double avg_time1_days) {
  // The slope meets both limits: 2 days gives (3 - 2) * 0.5 * 0.6 = 0.3, halfway between 0.6 and
  // 0.
  if (avg_time1_days <= 1) return 0.6;
  if (avg_time1_days >= 3) return 0;
  return (3 - avg_time1_days) * 0.5 * 0.6;
}

// The rate weighs up to 0.4 and speed up to 0.6, so the sum times 10 lies between 0 and 10. A rate
// of 0.5 at 2 days gives (0.2 + 0.3) * 10 = 5.
std::uint8_t recommended_priority(double top_choice_rate, double avg_time1_days) {
  const double advice = std::round((0.4 * top_choice_rate + speed_part(avg_time1_days)) * 10);
  // A warehouse that is never picked and takes three days scores 0, which the clamp lifts to 1,
  // the lowest advice.
  return static_cast<std::uint8_t>(std::clamp(advice, 1.0, 10.0));
}

}  // namespace

const json::RecordTable& WarehouseSpeedRow::json_table() {
  using namespace json::fields;
  using W = WarehouseSpeedRow;
  static const json::RecordTable table{"WarehouseSpeedRow", {
      field<&W::wh_id>("wh_id"),
      field<&W::office_name>("office_name"),
      field<&W::display_name>("display_name"),
      field<&W::federal_district>("federal_district", optional),
      field<&W::avg_time1_days>("avg_time1_days"),
      field<&W::median_time1_days>("median_time1_days"),
      field<&W::avg_time2_hours>("avg_time2_hours"),
      field<&W::median_time2_hours>("median_time2_hours"),
      field<&W::combined_delivery_hours>("combined_delivery_hours"),
      field<&W::total_qty>("total_qty"),
      field<&W::coverage_dests>("coverage_dests"),
      field<&W::top_choice_count>("top_choice_count"),
      field<&W::top_choice_rate>("top_choice_rate"),
      field<&W::recommended_priority>("recommended_priority"),
      field<&W::is_unknown>("is_unknown"),
  }};
  return table;
}

// One pass builds the groups, so the snapshots need not be sorted by warehouse. No snapshots give
// an empty list.
std::vector<WarehouseSpeedRow> compute_warehouse_speed_rows(std::span<const SpeedSnapshotRow> snapshots,
                                                            const WarehouseIndex& warehouses,
                                                            const logistics::WarehouseDistrictMap& districts) {
  std::vector<WarehouseGroup> groups;
  std::unordered_map<std::int64_t, std::size_t> group_of;
  for (const SpeedSnapshotRow& row : snapshots) {
    // The map holds positions in `groups`, and the current size is stored only when the id is new.
    // Ids 7, 9, 7 get positions 0, 1, 0, which keeps the groups in first-seen order, something the
    // unordered map alone would not do.
    auto [at, added] = group_of.try_emplace(row.wh_id, groups.size());
    if (added) groups.push_back(WarehouseGroup{.wh_id = row.wh_id});
    // Taken after the push_back above, since growing the vector may move its elements and leave an
    // earlier reference dangling.
    WarehouseGroup& group = groups[at->second];
    group.time1_days.push_back(row.time1_days);
    group.time2_hours.push_back(row.time2_hours);
    group.dest_ids.insert(row.dest_id);
    group.qty += row.qty;
    if (row.is_top_choice) ++group.top_choice_count;
  }
  std::vector<WarehouseSpeedRow> rows;
  rows.reserve(groups.size());
  for (const WarehouseGroup& group : groups) rows.push_back(warehouse_speed_row(group, warehouses, districts));
  // Ties on both keys are common because the priority is a whole number and the average is rounded
  // to two places; the stable sort then leaves first-seen order.
  std::ranges::stable_sort(rows, [](const WarehouseSpeedRow& a, const WarehouseSpeedRow& b) {
    if (a.recommended_priority != b.recommended_priority) return a.recommended_priority > b.recommended_priority;
    return a.avg_time1_days < b.avg_time1_days;
  });
  return rows;
}

// Expects a group with at least one snapshot row, as the grouping above produces, because the rate
// divides by the row count.
WarehouseSpeedRow warehouse_speed_row(const WarehouseGroup& group, const WarehouseIndex& warehouses,
                                      const logistics::WarehouseDistrictMap& districts) {
  WarehouseSpeedRow row{.wh_id = group.wh_id};
  if (const auto found = warehouses.find(group.wh_id); found != warehouses.end()) {
    row.office_name = found->second.office_name;
    row.display_name = found->second.name;
  } else {
    // The names stay empty here, so the district lookup below is skipped as well.
    row.is_unknown = true;
  }
  if (!row.office_name.empty()) {
    if (const auto district = districts.find(row.office_name); district != districts.end()) {
      row.federal_district = district->second;
    }
  }
  const double rows_seen = static_cast<double>(group.time1_days.size());
  const double a1 = mean_of(group.time1_days);
  const double a2 = mean_of(group.time2_hours);
  const double rate = std::min(1.0, group.top_choice_count / rows_seen);
  row.avg_time1_days = round_to(a1, 2);
  row.median_time1_days = round_to(median_of(group.time1_days), 2);
  row.avg_time2_hours = round_to(a2, 1);
  row.median_time2_hours = round_to(median_of(group.time2_hours), 1);
  // Uses the unrounded means. Days 1, 2, 2 and hours 10, 11, 11 give 40 + 10.667, so 50.7, while
  // the rounded 1.67 and 10.7 would give 50.8.
  row.combined_delivery_hours = round_to(24 * a1 + a2, 1);
  row.total_qty = group.qty;
  row.coverage_dests = static_cast<std::uint32_t>(group.dest_ids.size());
  row.top_choice_count = group.top_choice_count;
  row.top_choice_rate = round_to(rate, 3);
  row.recommended_priority = recommended_priority(rate, a1);
  return row;
}

double mean_of(std::span<const std::uint32_t> values) {
  if (values.empty()) return 0;
  // The type of the starting value is the type of the running sum; a plain 0 would add up in int
  // and could overflow.
  const std::uint64_t sum = std::accumulate(values.begin(), values.end(), std::uint64_t{0});
  return static_cast<double>(sum) / static_cast<double>(values.size());
}

double median_of(std::span<const std::uint32_t> values) {
  if (values.empty()) return 0;
  // Sorts a copy, so the group's values keep their order.
  std::vector<std::uint32_t> sorted(values.begin(), values.end());
  std::ranges::sort(sorted);
  const std::size_t middle = sorted.size() / 2;
  if (sorted.size() % 2 == 1) return sorted[middle];
  // For 1, 2, 4, 9 `middle` is 2, giving (2 + 4) / 2 = 3. Both are widened before adding, as a
  // 32-bit sum could wrap.
  return (static_cast<double>(sorted[middle - 1]) + static_cast<double>(sorted[middle])) / 2;
}

std::vector<std::string> parse_refresh_warnings(const std::optional<std::string>& warnings_json) {
  if (!warnings_json) return {};
  auto warnings = json::read<std::vector<std::string>>(*warnings_json, json::Use::stored_data);
  // Text that can't be read costs the report its warnings, not the whole answer.
  return warnings ? std::move(*warnings) : std::vector<std::string>{};
}

}  // namespace quillon::wb_public

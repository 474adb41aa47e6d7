#pragma once
// A period's plans (`plan_values`) summed per plan metric and day, as the dashboard's plan-against-
// fact rows draw them: of every product, or of one.
//
// Runs on a connection whose lock the caller holds.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

struct PlanDaySum {
  std::string date;
  std::string plan_metric;
  double value = 0;

  bool operator==(const PlanDaySum&) const = default;
  static const json::RecordTable& json_table();
};

// Ordered by plan metric, then day.
std::expected<std::vector<PlanDaySum>, sqlite::Error> read_plan_days(sqlite::Connection& connection,
                                                                     std::string_view date_from,
                                                                     std::string_view date_to,
                                                                     std::optional<std::int64_t> sku_id);

}  // namespace quillon::analytics

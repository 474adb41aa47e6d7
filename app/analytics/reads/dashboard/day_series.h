#pragma once
// A period's metrics day by day, as the dashboard's charts draw them: the days that have a row,
// each metric's sum on every one of them (0 where it has none), and the four shares weighted by
// revenue (period_totals.h) as that day's weighted mean over its products (0 without a
// product-day). Of every product and the account, or of one product.
//
// Runs on a connection whose lock the caller holds.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

struct DaySeries {
  std::vector<std::string> dates;
  // One value per date.
  std::map<std::string, std::vector<double>> sums;
  std::map<std::string, std::vector<double>> means;

  static const json::RecordTable& json_table();
};

std::expected<DaySeries, sqlite::Error> read_day_series(sqlite::Connection& connection, std::string_view date_from,
                                                        std::string_view date_to,
                                                        std::optional<std::int64_t> product);

}  // namespace quillon::analytics

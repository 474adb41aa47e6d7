#pragma once
// The order pattern analysis of a period: orders and revenue by hour of day (the sale lines of the
// main realization report, by their order time), by weekday and by day of month (the orders not
// cancelled, by their date). Counts are lines, not units. The three lists are always complete: 24,
// 7 and 31 slots in ascending order, 0 and 0.0 where the period has nothing.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// The figures every slot carries after its own key.
struct OrderSlotFigures {
  std::int64_t orders_count = 0;
  double revenue = 0;

  bool operator==(const OrderSlotFigures&) const = default;
};

// Revenue: the sale price after discounts.
struct OrdersByHourRow : OrderSlotFigures {
  std::uint32_t hour = 0;  // 0 to 23

  bool operator==(const OrdersByHourRow&) const = default;
  static const json::RecordTable& json_table();
};

// Revenue: the order value.
struct OrdersByWeekdayRow : OrderSlotFigures {
  std::uint32_t weekday = 0;  // 1 = Monday to 7 = Sunday

  bool operator==(const OrdersByWeekdayRow&) const = default;
  static const json::RecordTable& json_table();
};

struct OrdersByDayRow : OrderSlotFigures {
  std::uint32_t day = 0;  // 1 to 31

  bool operator==(const OrdersByDayRow&) const = default;
  static const json::RecordTable& json_table();
};

struct OrdersDtStats {
  std::vector<OrdersByHourRow> by_hour;
  std::vector<OrdersByWeekdayRow> by_weekday;
  std::vector<OrdersByDayRow> by_day_of_month;

  bool operator==(const OrdersDtStats&) const = default;
  static const json::RecordTable& json_table();
};

// Over the days `date_from` to `date_to` (both included), of product `sku` when given. The hour is
// the integer of characters 12 and 13 of the line's order time (leading digits, else 0); a line
// whose order time is shorter than 13 characters has no hour. Both reads under one hold.
std::expected<OrdersDtStats, sqlite::Error> get_orders_dt_stats_query(sqlite::Connection& connection,
                                                                      std::string_view date_from,
                                                                      std::string_view date_to,
                                                                      std::optional<std::int64_t> sku);
std::expected<OrdersDtStats, sqlite::Error> get_orders_dt_stats_query(db::Database& database,
                                                                      std::string_view date_from,
                                                                      std::string_view date_to,
                                                                      std::optional<std::int64_t> sku);

// The two statements the analysis runs (the hours, the orders by date), for the benchmarks' baselines.
std::array<std::string, 2> orders_dt_stats_statements(bool of_one_product);

}  // namespace quillon::analytics

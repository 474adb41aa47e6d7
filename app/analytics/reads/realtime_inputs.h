#pragma once
// The history the live view of today's orders computes on: buyout rates on today's weekday, the
// unit economics of the last days per product, the cost price history and single constants, and
// its two list steps (today's orders out of the fetched ones, the rows of its top products).
//
// Every window on the metric rows ends open: it holds the N + 1 days from N days before SQLite's
// current UTC date up to today, and any later dates. Each read comes in two forms: on a connection
// whose lock the caller holds, and on the `Database`, taking its lock for the one statement. Storage
// errors are returned unchanged; a failed read returns no rows.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// Per product, the sums of six metrics over a window; 0 for a metric the product lacks there.
struct UnitEconomicsSumRow {
  std::int64_t product_id = 0;
  double buyouts_rub = 0;       // "выкупы_руб"
  double buyouts_units = 0;     // "выкупы_шт"
  double commission_rub = 0;    // "комиссия_факт_руб"
  double logistics_rub = 0;     // "логистика_общая_руб"
  double storage_rub = 0;       // "хранение_руб"
  double ad_spend_rub = 0;      // "затраты_рекламу_руб"

  bool operator==(const UnitEconomicsSumRow&) const = default;
  static const json::RecordTable& json_table();
};

struct CostPricePoint {
  std::string date;
  double value = 0;

  bool operator==(const CostPricePoint&) const = default;
};

// nm_id → its cost prices in ascending date order.
using CostPriceHistory = std::unordered_map<std::int64_t, std::vector<CostPricePoint>>;

// One of the marketplace's orders as the live view keeps it.
struct RealtimeOrder {
  std::string date_time;  // as the marketplace gives it, the day in the first ten characters
  std::string name;
  std::int64_t nm_id = 0;
  double price = 0;
  bool is_cancel = false;

  bool operator==(const RealtimeOrder&) const = default;
};

// One product of today's leaders (`by_sku_top`); copying a list copies every row whole, in order.
struct SkuTodayRow {
  std::int64_t nm_id = 0;
  std::string product_name;
  std::uint64_t orders = 0;
  double value_rub = 0;
  double buyout_rate_used = 0;
  std::string buyout_rate_source;

  bool operator==(const SkuTodayRow&) const = default;
  static const json::RecordTable& json_table();
};

// Over the product's "выкупы_шт" (B) and "заказы_шт" (O) rows on `weekday` (0 = Sunday) within
// max(weeks, 1) × 7 days: B / O held to [0, 1] when O is at least 5, else none (too little history).
std::expected<std::optional<double>, sqlite::Error> sum_units_for_weekday_by_sku(sqlite::Connection& connection,
                                                                                 std::int64_t product_id,
                                                                                 int weekday, std::uint32_t weeks);
std::expected<std::optional<double>, sqlite::Error> sum_units_for_weekday_by_sku(db::Database& database,
                                                                                 std::int64_t product_id,
                                                                                 int weekday, std::uint32_t weeks);

// The same over every product; a rate as soon as O is above 0.
std::expected<std::optional<double>, sqlite::Error> sum_units_for_weekday(sqlite::Connection& connection,
                                                                          int weekday, std::uint32_t weeks);
std::expected<std::optional<double>, sqlite::Error> sum_units_for_weekday(db::Database& database, int weekday,
                                                                          std::uint32_t weeks);

// The "cost_price" attributes; rows of one product and date that differ in their supply all appear.
std::expected<CostPriceHistory, sqlite::Error> list_cost_price_history(sqlite::Connection& connection);
std::expected<CostPriceHistory, sqlite::Error> list_cost_price_history(db::Database& database);

// The constant's value; none for a missing key and for any failure, which is not reported.
std::optional<double> get_constant_value(sqlite::Connection& connection, std::string_view key);
std::optional<double> get_constant_value(db::Database& database, std::string_view key);

// One row per product above 0 with any of the six metrics within max(days, 1) days; no set order.
std::expected<std::vector<UnitEconomicsSumRow>, sqlite::Error> sum_unit_economics_by_sku(
    sqlite::Connection& connection, std::uint32_t days);
std::expected<std::vector<UnitEconomicsSumRow>, sqlite::Error> sum_unit_economics_by_sku(db::Database& database,
                                                                                         std::uint32_t days);

// The statement of sum_unit_economics_by_sku, for the benchmarks' baseline.
std::string_view unit_economics_statement();

// Copies, in source order, of the orders whose date-time begins with `today`, which must be ten
// characters long ("%Y-%m-%d"); any other `today` selects nothing.
std::vector<RealtimeOrder> select_today_orders(std::span<const RealtimeOrder> orders, std::string_view today);

}  // namespace quillon::analytics

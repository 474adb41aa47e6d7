#pragma once
// The daily stock of each product (`stocks_products`, one row per day and product) and the one
// record of it in both directions: `StockPlanRow`, whose first 13 fields are the stored columns
// and whose last 7 the stock planning computes when it reads them (stock_planning.h).
//
// The upsert comes in two forms: on the `Database`, taking its lock for the whole run, and on a
// connection whose lock the caller already holds. It opens no transaction: the first failing row
// ends the batch with its error and the rows before it stay. Without a seller the rows take the
// `seller_id` column's default.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

struct StockPlanRow {
  // Stored.
  std::string date;
  std::int64_t nm_id = 0;
  std::string product_name;
  std::string subject_name;
  std::string brand_name;
  std::string vendor_code;
  std::int64_t stock_count = 0;
  double stock_sum = 0;
  std::int64_t orders_count = 0;
  double orders_sum = 0;
  std::int64_t buyout_count = 0;
  double buyout_sum = 0;
  double buyout_percent = 0;
  // Computed by the stock planning.
  double orders_per_day = 0;
  double days_left = 0;
  double days_till_order = 0;
  double supply_plan = 0;
  std::optional<double> buyout_rate_30d;  // only where the product's own rate was used
  double adjusted_orders_per_day = 0;
  double return_processing_days = 0;

  bool operator==(const StockPlanRow&) const = default;
  static const json::RecordTable& json_table();
};

// How many of the fields are stored columns.
inline constexpr std::size_t stock_plan_stored_fields = 13;

// Upserts the stored fields on (date, nm_id), replacing the eleven others; the computed fields
// are not stored.
std::expected<void, sqlite::Error> upsert_stocks_products(sqlite::Connection& connection,
                                                          std::span<const StockPlanRow> rows,
                                                          std::optional<std::int64_t> seller_id = std::nullopt);
std::expected<void, sqlite::Error> upsert_stocks_products(db::Database& database, std::span<const StockPlanRow> rows,
                                                          std::optional<std::int64_t> seller_id = std::nullopt);

}  // namespace quillon::analytics

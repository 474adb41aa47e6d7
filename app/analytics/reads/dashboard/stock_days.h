#pragma once
// A period's daily stock (`stocks_products`) summed day by day, as the dashboard's stock cards and
// chart draw it: each day's units and their value in stock, of every product or of one, and how
// many rows the period holds of every product (the cards compare with a day only when it has any).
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

struct StockDays {
  // The days with a row of the product (of any, without one), in order.
  std::vector<std::string> dates;
  std::vector<std::int64_t> stock_count;
  std::vector<double> stock_sum;
  // The period's rows of every product.
  std::int64_t rows = 0;

  static const json::RecordTable& json_table();
};

std::expected<StockDays, sqlite::Error> read_stock_days(sqlite::Connection& connection, std::string_view date_from,
                                                        std::string_view date_to, std::optional<std::int64_t> sku_id);

}  // namespace quillon::analytics

#pragma once
// What the ABC/XYZ analysis classes the products by, per product of the period (the account left
// out) in the order they first appear in the table (by their first day, then id): the net profit,
// the revenue and the orders; the net profitability (the mean of its daily values, else the net
// profit over the revenue in percent, 0 without revenue); the coefficient of variation, in percent,
// of the daily orders and of the daily revenue over every day of the period that has a product's
// row (a day without the product's row counts 0; 100 with fewer than two days or a mean of 0); and
// the product's longest name.
//
// Runs on a connection whose lock the caller holds.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// One list per figure, a place per product.
struct AbcProducts {
  std::vector<std::int64_t> nm_id;
  std::vector<std::string> name;
  std::vector<double> profit;
  std::vector<double> revenue;
  std::vector<double> orders;
  std::vector<double> profitability;
  std::vector<double> cv_orders;
  std::vector<double> cv_revenue;

  static const json::RecordTable& json_table();
};

std::expected<AbcProducts, sqlite::Error> read_abc_products(sqlite::Connection& connection,
                                                            std::string_view date_from, std::string_view date_to);

// The number of days of the period that hold a row of some product other than the account: the
// days the variations count, and none when the analysis has no product.
std::expected<std::int64_t, sqlite::Error> days_with_products(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to);

}  // namespace quillon::analytics

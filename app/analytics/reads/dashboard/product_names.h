#pragma once
// The names the dashboard's product tables show, taken from a period's rows of `normalized_metrics`
// of each product asked for; "" for a product without a named row. In the table's order (date,
// product, metric):
// - the last name: the name of the product's last row that has one;
// - the longest name: the first of the product's longest names.
//
// Runs on a connection whose lock the caller holds; costs a few index steps a product.

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

using ProductNames = std::map<std::int64_t, std::string>;

std::expected<ProductNames, sqlite::Error> last_product_names(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to,
                                                              std::span<const std::int64_t> products);

std::expected<ProductNames, sqlite::Error> longest_product_names(sqlite::Connection& connection,
                                                                 std::string_view date_from,
                                                                 std::string_view date_to,
                                                                 std::span<const std::int64_t> products);

// The first date of each product of `products` in the period ("" without a row): the order in which
// the products first appear in the table.
std::expected<ProductNames, sqlite::Error> first_product_days(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to,
                                                              std::span<const std::int64_t> products);

}  // namespace quillon::analytics

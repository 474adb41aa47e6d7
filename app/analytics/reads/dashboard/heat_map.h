#pragma once
// The product × day heat map of one metric over a period, every product and the account, a page
// of products at a time: the days that have a row of the metric, the products that have one in the
// order the map draws them (the largest sum of absolute values first, then by id) with the name of
// their last row of it, and the cells of the first products; apart, the smallest and the largest
// cell of the whole map (a product's day without a row is a cell of 0), which only a map drawn in
// its own values shows.
//
// Runs on a connection whose lock the caller holds. The map reads the kept month cells of the
// months the period holds whole and the metric's rows of its other days, and a page only its
// products' rows; the range reads every row of the metric in the period.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

inline constexpr std::size_t heat_map_page = 50;

// cells[product][day], products and days as the answer lists them.
using HeatCells = std::vector<std::vector<double>>;

struct HeatMap {
  // Whether the period has a row of any metric.
  bool period_has_rows = false;
  std::vector<std::string> dates;
  std::vector<std::int64_t> products;
  std::vector<std::string> names;
  // Of the first heat_map_page products.
  HeatCells cells;

  static const json::RecordTable& json_table();
};

std::expected<HeatMap, sqlite::Error> read_heat_map(sqlite::Connection& connection, std::string_view date_from,
                                                    std::string_view date_to, std::string_view metric);

// 0 and 0 for a map without cells.
struct HeatRange {
  double min = 0;
  double max = 0;

  static const json::RecordTable& json_table();
};

std::expected<HeatRange, sqlite::Error> read_heat_range(sqlite::Connection& connection, std::string_view date_from,
                                                        std::string_view date_to, std::string_view metric);

struct HeatRows {
  std::vector<std::string> dates;
  HeatCells cells;

  static const json::RecordTable& json_table();
};

// The cells of `products` (in their order) on every day of the period that has a row of the metric.
std::expected<HeatRows, sqlite::Error> read_heat_rows(sqlite::Connection& connection, std::string_view date_from,
                                                      std::string_view date_to, std::string_view metric,
                                                      std::span<const std::int64_t> products);

}  // namespace quillon::analytics

#pragma once
// One step of the geography drill-down of a period's orders (`orders_geo`, not cancelled): the
// buckets of one level (country → federal district → region) by revenue, beside the shipping
// warehouses by number of orders. Each list keeps its first 10 rows, with shares taken of all rows.
//
// Levels, compared exactly: "country" groups by country; "district" by federal district, within
// the parent country when one is given; "region" by region, within the parent district when one is
// given; any other text by region with no parent condition. The parent is always a bound
// parameter: no text of the call is ever written into a statement.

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

// A geographic bucket or a warehouse (never an empty name).
struct GeoBucket {
  std::string name;
  std::int64_t orders_count = 0;
  double revenue = 0;
  // Percent, not rounded: of all buckets' revenue, or of all warehouses' orders; 0 when that
  // total is not above 0.
  double share_pct = 0;

  bool operator==(const GeoBucket&) const = default;
  static const json::RecordTable& json_table();
};

struct GeoHierarchy {
  std::string level;                  // as called
  std::optional<std::string> parent;  // as called
  std::vector<GeoBucket> buckets;
  std::uint64_t total_buckets = 0;
  bool has_children = false;  // the level is "country" or "district"
  std::vector<GeoBucket> warehouses;
  std::uint64_t total_warehouses = 0;

  bool operator==(const GeoHierarchy&) const = default;
  static const json::RecordTable& json_table();
};

// Over the days `date_from` to `date_to` (both included), of product `sku` when given; both lists
// from one read.
std::expected<GeoHierarchy, sqlite::Error> query_geo_hierarchy(sqlite::Connection& connection,
                                                               std::string_view date_from, std::string_view date_to,
                                                               std::optional<std::int64_t> sku, std::string_view level,
                                                               const std::optional<std::string>& parent);
std::expected<GeoHierarchy, sqlite::Error> query_geo_hierarchy(db::Database& database, std::string_view date_from,
                                                               std::string_view date_to,
                                                               std::optional<std::int64_t> sku, std::string_view level,
                                                               const std::optional<std::string>& parent);

// The statement a drill-down runs, for the benchmarks' baselines.
std::string geo_hierarchy_statement(std::string_view level, bool with_parent, bool of_one_product);

// The drill-down, or "Ошибка: " and the storage error's text.
std::expected<GeoHierarchy, std::string> get_geo_hierarchy(std::string_view date_from, std::string_view date_to,
                                                           std::optional<std::int64_t> sku, std::string_view level,
                                                           const std::optional<std::string>& parent,
                                                           db::Database& database);

}  // namespace quillon::analytics

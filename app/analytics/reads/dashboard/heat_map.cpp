#include "app/analytics/reads/dashboard/heat_map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/sums_reads.h"
#include "core/json/record.h"

namespace quillon::analytics {
namespace {

std::expected<std::vector<std::string>, sqlite::Error> days_of_metric(sqlite::Connection& connection,
                                                                      std::string_view date_from,
                                                                      std::string_view date_to,
                                                                      std::string_view metric) {
  auto cells = sum_metrics_by_day(connection, date_from, date_to, std::nullopt);
  if (!cells) return std::unexpected(cells.error());
  std::vector<std::string> dates;
  for (DayMetricSums& cell : *cells) {
    if (cell.metric == metric) dates.push_back(std::move(cell.date));
  }
  return dates;
}

struct HeatRow {
  std::string_view date;
  std::int64_t product = 0;
  std::string_view name;
  double value = 0;
};

// date, product, then either the name and the value or the value alone.
std::expected<HeatRow, sqlite::Error> read_heat_row(const sqlite::Row& row) {
  HeatRow read;
  auto date = row.get<std::string_view>(0);
  if (!date) return std::unexpected(date.error());
  read.date = *date;
  auto product = row.get<std::int64_t>(1);
  if (!product) return std::unexpected(product.error());
  read.product = *product;
  const bool named = row.column_count() == 4;
  if (named) {
    auto name = row.get<std::string_view>(2);
    if (!name) return std::unexpected(name.error());
    read.name = *name;
  }
  auto value = row.get<double>(named ? 3 : 2);
  if (!value) return std::unexpected(value.error());
  read.value = *value;
  return read;
}

struct ProductOfMap {
  std::int64_t id = 0;
  std::string name;
  double weight = 0;  // Σ |value|
  std::size_t cells = 0;
};

// "?n, ?n+1, ..." for `count` parameters after the `before` ones.
std::string placeholders(std::size_t before, std::size_t count) {
  std::string list;
  for (std::size_t at = 1; at <= count; ++at) list += fmt::format("{}?{}", at == 1 ? "" : ", ", before + at);
  return list;
}

}  // namespace

const json::RecordTable& HeatMap::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"HeatMap", {
      field<&HeatMap::period_has_rows>("period_has_rows"),
      field<&HeatMap::dates>("dates"),
      field<&HeatMap::products>("products"),
      field<&HeatMap::names>("names"),
      field<&HeatMap::min>("min"),
      field<&HeatMap::max>("max"),
      field<&HeatMap::cells>("cells"),
  }};
  return table;
}

const json::RecordTable& HeatRows::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"HeatRows", {
      field<&HeatRows::dates>("dates"),
      field<&HeatRows::cells>("cells"),
  }};
  return table;
}

std::expected<HeatMap, sqlite::Error> read_heat_map(sqlite::Connection& connection, std::string_view date_from,
                                                    std::string_view date_to, std::string_view metric) {
  HeatMap map;
  auto any = connection.query_one("SELECT EXISTS (SELECT 1 FROM normalized_metrics WHERE date >= ?1 AND date <= ?2)",
                                  {date_from, date_to}, [](const sqlite::Row& row) { return row.get<std::int64_t>(0); });
  if (!any) return std::unexpected(any.error());
  map.period_has_rows = *any != 0;
  auto dates = days_of_metric(connection, date_from, date_to, metric);
  if (!dates) return std::unexpected(dates.error());
  map.dates = std::move(*dates);
  std::vector<ProductOfMap> products;
  std::unordered_map<std::int64_t, std::size_t> places;
  double min = std::numeric_limits<double>::infinity();
  double max = -min;
  auto rows = connection.visit_rows(
      "SELECT date, product_id, product_name, value FROM normalized_metrics "
      "WHERE date >= ?1 AND date <= ?2 AND metric = ?3 ORDER BY date, product_id",
      {date_from, date_to, metric}, read_heat_row, [&](const HeatRow& row) {
        const auto [place, added] = places.try_emplace(row.product, products.size());
        if (added) products.push_back({row.product, "", 0, 0});
        ProductOfMap& product = products[place->second];
        product.name = row.name;
        product.weight += std::abs(row.value);
        ++product.cells;
        min = std::min(min, row.value);
        max = std::max(max, row.value);
      });
  if (!rows) return std::unexpected(rows.error());
  if (products.empty()) return map;
  if (std::ranges::any_of(products, [&](const ProductOfMap& product) { return product.cells < map.dates.size(); })) {
    min = std::min(min, 0.0);
    max = std::max(max, 0.0);
  }
  std::ranges::sort(products, [](const ProductOfMap& a, const ProductOfMap& b) {
    return a.weight != b.weight ? a.weight > b.weight : a.id < b.id;
  });
  map.min = min;
  map.max = max;
  for (ProductOfMap& product : products) {
    map.products.push_back(product.id);
    map.names.push_back(std::move(product.name));
  }
  const std::size_t first_page = std::min(products.size(), heat_map_page);
  auto page = read_heat_rows(connection, date_from, date_to, metric,
                             std::span<const std::int64_t>(map.products).first(first_page));
  if (!page) return std::unexpected(page.error());
  map.cells = std::move(page->cells);
  return map;
}

std::expected<HeatRows, sqlite::Error> read_heat_rows(sqlite::Connection& connection, std::string_view date_from,
                                                      std::string_view date_to, std::string_view metric,
                                                      std::span<const std::int64_t> products) {
  HeatRows heat;
  auto dates = days_of_metric(connection, date_from, date_to, metric);
  if (!dates) return std::unexpected(dates.error());
  heat.dates = std::move(*dates);
  heat.cells.assign(products.size(), std::vector<double>(heat.dates.size(), 0));
  if (products.empty() || heat.dates.empty()) return heat;
  std::unordered_map<std::int64_t, std::size_t> rows_of;
  for (std::size_t at = 0; at < products.size(); ++at) rows_of.emplace(products[at], at);
  std::vector<sqlite::Param> params{metric};
  for (const std::string& date : heat.dates) params.emplace_back(date);
  for (std::int64_t product : products) params.emplace_back(product);
  const std::string sql = fmt::format(
      "SELECT date, product_id, value FROM normalized_metrics WHERE metric = ?1 AND date IN ({}) AND product_id IN ({})",
      placeholders(1, heat.dates.size()), placeholders(1 + heat.dates.size(), products.size()));
  auto rows = connection.visit_rows(sql, std::span<const sqlite::Param>(params), read_heat_row, [&](const HeatRow& row) {
    const auto found = rows_of.find(row.product);
    if (found == rows_of.end()) return;
    const auto day = std::ranges::lower_bound(heat.dates, row.date) - heat.dates.begin();
    heat.cells[found->second][static_cast<std::size_t>(day)] = row.value;
  });
  if (!rows) return std::unexpected(rows.error());
  return heat;
}

}  // namespace quillon::analytics

#include "app/analytics/reads/geo_hierarchy.h"

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "core/json/record.h"
#include "core/sqlite/row.h"

namespace quillon::analytics {

const json::RecordTable& GeoBucket::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"GeoBucket", {
      field<&GeoBucket::name>("name"),
      field<&GeoBucket::orders_count>("orders_count"),
      field<&GeoBucket::revenue>("revenue"),
      field<&GeoBucket::share_pct>("share_pct", defaulted),
  }};
  return table;
}

const json::RecordTable& GeoHierarchy::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"GeoHierarchy", {
      field<&GeoHierarchy::level>("level"),
      field<&GeoHierarchy::parent>("parent", optional),
      field<&GeoHierarchy::buckets>("buckets"),
      field<&GeoHierarchy::total_buckets>("total_buckets"),
      field<&GeoHierarchy::has_children>("has_children"),
      field<&GeoHierarchy::warehouses>("warehouses"),
      field<&GeoHierarchy::total_warehouses>("total_warehouses"),
  }};
  return table;
}

namespace {

// One case of the level table: the grouping column and the column compared with the parent.
struct GeoLevel {
  std::string_view name;
  std::string_view group_column;
  std::optional<std::string_view> parent_column;
  bool has_children;
};

constexpr GeoLevel geo_levels[] = {
    {"country", "country_name", std::nullopt, true},
    {"district", "oblast_okrug_name", "country_name", true},
    {"region", "region_name", "oblast_okrug_name", false},
};
constexpr GeoLevel other_level = {"", "region_name", std::nullopt, false};

const GeoLevel& level_of(std::string_view level) {
  const auto found = std::ranges::find(geo_levels, level, &GeoLevel::name);
  return found == std::end(geo_levels) ? other_level : *found;
}

constexpr std::string_view product_rule = " AND nm_id = ?3";

}  // namespace

// The columns come from the level table above only; the parent is ?4 and the product ?3, each
// written only when it applies, so that a product's read can use the product index. The period's
// orders in the date index's order, each with its name at the level, whether it lies within the
// parent, and its warehouse.
std::string geo_hierarchy_statement(std::string_view level, bool with_parent, bool of_one_product) {
  const GeoLevel& chosen = level_of(level);
  const std::string within_parent =
      with_parent && chosen.parent_column ? fmt::format("{} = ?4", *chosen.parent_column) : "1";
  return fmt::format("SELECT {}, {}, warehouse, total_price FROM orders_geo "
                     "WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0{}",
                     chosen.group_column, within_parent, of_one_product ? product_rule : "");
}

namespace {

constexpr std::size_t shown_rows = 10;

// One order of the period as the statement above gives it; its texts live only during its visit.
struct GeoOrderRow {
  std::string_view name;
  bool within_parent = false;
  std::string_view warehouse;
  double price = 0;
};

std::expected<GeoOrderRow, sqlite::Error> read_geo_order(const sqlite::Row& row) {
  auto name = row.get<std::string_view>(0);
  if (!name) return std::unexpected(std::move(name.error()));
  auto within_parent = row.get<bool>(1);
  if (!within_parent) return std::unexpected(std::move(within_parent.error()));
  auto warehouse = row.get<std::string_view>(2);
  if (!warehouse) return std::unexpected(std::move(warehouse.error()));
  auto price = row.get<double>(3);
  if (!price) return std::unexpected(std::move(price.error()));
  return GeoOrderRow{*name, *within_parent, *warehouse, *price};
}

// The orders and revenue of each name, added in the orders' order.
using GeoSums = std::map<std::string, GeoBucket, std::less<>>;

void add_order(GeoSums& sums, std::string_view name, double price) {
  auto found = sums.find(name);
  if (found == sums.end()) found = sums.emplace(std::string(name), GeoBucket{.name = std::string(name)}).first;
  ++found->second.orders_count;
  found->second.revenue += price;
}

// Every name's figures, by `before`.
std::vector<GeoBucket> listed(GeoSums sums, bool (*before)(const GeoBucket&, const GeoBucket&)) {
  std::vector<GeoBucket> rows;
  rows.reserve(sums.size());
  for (auto& [name, bucket] : sums) rows.push_back(std::move(bucket));
  std::ranges::sort(rows, before);
  return rows;
}

bool by_revenue(const GeoBucket& a, const GeoBucket& b) {
  return a.revenue != b.revenue ? a.revenue > b.revenue : a.name < b.name;
}
bool by_orders(const GeoBucket& a, const GeoBucket& b) {
  return a.orders_count != b.orders_count ? a.orders_count > b.orders_count : a.name < b.name;
}

// The first 10 rows, each with its share of `measure` over all rows.
std::vector<GeoBucket> top_with_shares(std::vector<GeoBucket> rows, double (*measure)(const GeoBucket&)) {
  double total = 0;
  for (const GeoBucket& row : rows) total += measure(row);
  rows.resize(std::min(rows.size(), shown_rows));
  for (GeoBucket& row : rows) row.share_pct = total > 0 ? measure(row) / total * 100 : 0.0;
  return rows;
}

double revenue_of(const GeoBucket& row) { return row.revenue; }
double orders_of(const GeoBucket& row) { return static_cast<double>(row.orders_count); }

}  // namespace

// One walk of the period's orders gives both lists: the buckets of the orders within the parent,
// the warehouses of all; an empty name counts in neither.
std::expected<GeoHierarchy, sqlite::Error> query_geo_hierarchy(sqlite::Connection& connection,
                                                               std::string_view date_from, std::string_view date_to,
                                                               std::optional<std::int64_t> sku, std::string_view level,
                                                               const std::optional<std::string>& parent) {
  const GeoLevel& chosen = level_of(level);
  const bool with_parent = chosen.parent_column && parent;
  // SQLite counts a statement's parameters up to its highest number: with the parent ?4, also ?3.
  const sqlite::Param params[] = {date_from, date_to, sku, parent};
  const std::span<const sqlite::Param> bound(params, with_parent ? 4 : sku ? 3 : 2);
  GeoSums buckets;
  GeoSums warehouses;
  auto walked = connection.visit_rows(geo_hierarchy_statement(level, with_parent, sku.has_value()), bound,
                                      read_geo_order, [&](const GeoOrderRow& order) {
                                        if (order.within_parent && !order.name.empty()) add_order(buckets, order.name, order.price);
                                        if (!order.warehouse.empty()) add_order(warehouses, order.warehouse, order.price);
                                      });
  if (!walked) return std::unexpected(std::move(walked.error()));

  GeoHierarchy hierarchy;
  hierarchy.level = std::string(level);
  hierarchy.parent = parent;
  hierarchy.total_buckets = buckets.size();
  hierarchy.buckets = top_with_shares(listed(std::move(buckets), by_revenue), revenue_of);
  hierarchy.has_children = chosen.has_children;
  hierarchy.total_warehouses = warehouses.size();
  hierarchy.warehouses = top_with_shares(listed(std::move(warehouses), by_orders), orders_of);
  return hierarchy;
}

std::expected<GeoHierarchy, sqlite::Error> query_geo_hierarchy(db::Database& database, std::string_view date_from,
                                                               std::string_view date_to,
                                                               std::optional<std::int64_t> sku, std::string_view level,
                                                               const std::optional<std::string>& parent) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return query_geo_hierarchy(connection, date_from, date_to, sku, level, parent);
  });
}

std::expected<GeoHierarchy, std::string> get_geo_hierarchy(std::string_view date_from, std::string_view date_to,
                                                           std::optional<std::int64_t> sku, std::string_view level,
                                                           const std::optional<std::string>& parent,
                                                           db::Database& database) {
  auto hierarchy = query_geo_hierarchy(database, date_from, date_to, sku, level, parent);
  if (!hierarchy) return std::unexpected(fmt::format("Ошибка: {}", hierarchy.error().message));
  return std::move(*hierarchy);
}

}  // namespace quillon::analytics

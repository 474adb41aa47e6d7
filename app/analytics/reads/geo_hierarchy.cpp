#include "app/analytics/reads/geo_hierarchy.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "core/json/record.h"
#include "core/sqlite/record_row.h"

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
// written only when it applies, so that a product's read can use the product index. The share
// column is a placeholder, set after the read over all rows.
std::array<std::string, 2> geo_hierarchy_statements(std::string_view level, bool with_parent, bool of_one_product) {
  const GeoLevel& chosen = level_of(level);
  const std::string parent_rule =
      with_parent && chosen.parent_column ? fmt::format(" AND {} = ?4", *chosen.parent_column) : "";
  const std::string_view product = of_one_product ? product_rule : "";
  return {
      fmt::format("SELECT {0}, COUNT(*) AS cnt, COALESCE(SUM(total_price), 0.0) AS rev, 0.0 FROM orders_geo "
                  "WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0 AND {0} <> ''{1}{2} "
                  "GROUP BY {0} ORDER BY rev DESC, {0} ASC",
                  chosen.group_column, product, parent_rule),
      fmt::format("SELECT warehouse, COUNT(*) AS cnt, COALESCE(SUM(total_price), 0.0) AS rev, 0.0 FROM orders_geo "
                  "WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0 AND warehouse <> ''{} "
                  "GROUP BY warehouse ORDER BY cnt DESC, warehouse ASC",
                  product),
  };
}

namespace {

constexpr std::size_t shown_rows = 10;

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

std::expected<GeoHierarchy, sqlite::Error> query_geo_hierarchy(sqlite::Connection& connection,
                                                               std::string_view date_from, std::string_view date_to,
                                                               std::optional<std::int64_t> sku, std::string_view level,
                                                               const std::optional<std::string>& parent) {
  const GeoLevel& chosen = level_of(level);
  const bool with_parent = chosen.parent_column && parent;
  const auto [buckets_sql, warehouses_sql] = geo_hierarchy_statements(level, with_parent, sku.has_value());
  // SQLite counts a statement's parameters up to its highest number: with the parent ?4, also ?3.
  const sqlite::Param params[] = {date_from, date_to, sku, parent};
  const std::span<const sqlite::Param> of_dates_and_product(params, sku ? 3 : 2);

  auto buckets =
      connection.query_rows(buckets_sql, with_parent ? std::span<const sqlite::Param>(params) : of_dates_and_product,
                            sqlite::read_record<GeoBucket>);
  if (!buckets) return std::unexpected(std::move(buckets.error()));
  auto warehouses = connection.query_rows(warehouses_sql, of_dates_and_product, sqlite::read_record<GeoBucket>);
  if (!warehouses) return std::unexpected(std::move(warehouses.error()));

  GeoHierarchy hierarchy;
  hierarchy.level = std::string(level);
  hierarchy.parent = parent;
  hierarchy.total_buckets = buckets->size();
  hierarchy.buckets = top_with_shares(std::move(*buckets), revenue_of);
  hierarchy.has_children = chosen.has_children;
  hierarchy.total_warehouses = warehouses->size();
  hierarchy.warehouses = top_with_shares(std::move(*warehouses), orders_of);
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

/*
 * Builds tables of orders and stock by region, by office and by product within a federal district.
 * Order reports go from a checked period through an aggregate query to sums by district code.
 * Product stock goes from the latest office figures through the warehouse map to units per code,
 * and the stock health report joins the two. Names are turned into codes before anything is
 * compared, and the codes decide the region ids. Nothing is kept between calls, and the first read
 * that fails ends the call with its error text.
 */
#include "app/wb_public/region_reports.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "app/analytics/reads/geo_stock_aggregates.h"
#include "app/analytics/reads/logistics_queries.h"
#include "app/analytics/rows/demand_names.h"
#include "app/db/database.h"
#include "app/db/storage_errors.h"
#include "app/logistics/districts.h"
#include "app/logistics/logistics_period.h"
#include "app/wb_public/texts.h"
#include "core/json/record.h"

namespace quillon::wb_public {
namespace {

constexpr std::uint32_t default_period_days = 30;
// The id of the last entry in region_labels; orders from all foreign countries are summed there.
constexpr std::int32_t foreign_region_id = 12;
// Differs from every code in federal_district_region_id, so units under it are never taken for a
// district's.
constexpr std::string_view unknown_code = "UNKNOWN";

// The region id is the position plus 1, so this order must agree with federal_district_region_id:
// "ЦФО" at index 2 is region 3. Moving an entry would put orders under the wrong label.
constexpr std::array<std::string_view, 12> region_labels = {
    "Москва", "МО", "ЦФО", "СЗФО", "ПФО", "ЮФО", "СКФО", "УФО", "СФО", "ДВФО", "Иркутск", "ЕАЭС",
};

// The order counts of `read` (one of the two order aggregates) over the period ending today.
template <class Read>
auto orders_of_period(std::optional<std::uint32_t> period_days, db::Database& database, Read read)
    -> decltype(db::with_error_text(read(database, "", ""))) {
  const std::uint32_t days = period_days.value_or(default_period_days);
  // The length is checked before the order query runs, and a refused one is named in the error
  // text.
  auto period = logistics::logistics_period(days, "periodDays");
  if (!period) return std::unexpected(fmt::format(fmt::runtime(texts::bad_period), days));
  return db::with_error_text(read(database, period->from, period->to), texts::read_orders_failed);
}

// A function object for orders_of_period, whose return type is worked out from a call with empty
// dates; that call is never carried out.
constexpr auto by_district = [](db::Database& database, std::string_view from, std::string_view to) {
  return analytics::count_orders_by_district(database, from, to);
};
constexpr auto by_sku_and_district = [](db::Database& database, std::string_view from, std::string_view to) {
  return analytics::count_orders_by_sku_and_district(database, from, to);
};

// A name without a code is refused with the name in the text. Callers do this first, so a bad
// argument costs no database read.
std::expected<std::string_view, std::string> district_code(const std::string& fo) {
  const auto code = logistics::federal_district_of(fo);
  if (!code) return std::unexpected(std::string{texts::unknown_fo} + fo);
  return *code;
}

// Units per district code of each product, products in order of first appearance.
struct ProductStock {
  std::int64_t nm_id = 0;
  // The codes are views that do not own their text, so what they point to must outlive the
  // product. They are compared by content.
  std::vector<std::pair<std::string_view, std::int64_t>> units_by_code;

  void add(std::string_view code, std::int64_t units) {
    const auto at = std::ranges::find(units_by_code, code, &std::pair<std::string_view, std::int64_t>::first);
    if (at == units_by_code.end()) {
      units_by_code.emplace_back(code, units);
    } else {
      at->second += units;
    }
  }
  // A code without an entry reads as 0, so callers need not tell "no stock" from "never seen".
  std::int64_t units_of(std::string_view code) const {
    const auto at = std::ranges::find(units_by_code, code, &std::pair<std::string_view, std::int64_t>::first);
    return at == units_by_code.end() ? 0 : at->second;
  }
};

// The latest stock per product and district code; offices without a code count under "UNKNOWN"
// when `keep_unknown`, else not at all.
std::expected<std::vector<ProductStock>, std::string> stock_by_product_and_code(db::Database& database,
                                                                                bool keep_unknown) {
  auto districts = logistics::read_warehouse_district_map(database);
  if (!districts) return std::unexpected(districts.error());
  auto stock =
      db::with_error_text(analytics::sum_latest_stock_by_sku_and_office(database), texts::read_sku_stock_failed);
  if (!stock) return std::unexpected(stock.error());
  logistics::WarehousePlaces places(*districts);
  std::vector<ProductStock> products;
  // Holds positions in `products`, not pointers, because push_back may move the elements.
  std::map<std::int64_t, std::size_t> product_of;
  for (const analytics::SkuOfficeStockRow& row : *stock) {
    const auto code = places.of(row.office_name).code;
    // Without `keep_unknown`, a product stocked only in offices without a code does not appear in
    // the result at all.
    if (!code && !keep_unknown) continue;
    // The size before the push is the index the new product will get; for a known product
    // try_emplace keeps the old index.
    auto [at, added] = product_of.try_emplace(row.nm_id, products.size());
    if (added) products.push_back(ProductStock{.nm_id = row.nm_id});
    products[at->second].add(code.value_or(unknown_code), row.stock);
  }
  return products;
}

// For "ЦФО" and a product with ЦФО 5, ПФО 8, УФО 8 and UNKNOWN 20, the row has 5 units in the
// district, 41 in total and ПФО with 8 as the largest other.
SkuFoStockRow stock_row(const ProductStock& product, std::string_view code) {
  SkuFoStockRow row{.nm_id = product.nm_id, .units_in_fo = product.units_of(code)};
  for (const auto& [other, units] : product.units_by_code) {
    // Added before the skip below, so the total also covers the chosen district and the unknown
    // offices.
    row.total_units += units;
    if (other == code || other == unknown_code || units < 1) continue;
    // The strict comparison lets the first of equal districts win. The field stays empty when no
    // other known district has at least 1 unit.
    if (!row.max_other_fo || units > row.max_other_fo->units) row.max_other_fo = FoUnits{std::string{other}, units};
  }
  return row;
}

}  // namespace

const json::RecordTable& RegionDemandRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RegionDemandRow", {
      field<&RegionDemandRow::region_id>("region_id"),
      field<&RegionDemandRow::region_label>("region_label"),
      field<&RegionDemandRow::orders>("orders"),
  }};
  return table;
}

const json::RecordTable& OfficeStockTotalRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"OfficeStockTotalRow", {
      field<&OfficeStockTotalRow::office_name>("office_name"),
      field<&OfficeStockTotalRow::total_stock>("total_stock"),
  }};
  return table;
}

const json::RecordTable& SkuDemandRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SkuDemandRow", {
      field<&SkuDemandRow::nm_id>("nm_id"),
      field<&SkuDemandRow::product_name>("product_name"),
      field<&SkuDemandRow::orders>("orders"),
  }};
  return table;
}

const json::RecordTable& FoUnits::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"FoUnits", {
      field<&FoUnits::fo>("fo"),
      field<&FoUnits::units>("units"),
  }};
  return table;
}

const json::RecordTable& SkuFoStockRow::json_table() {
  using namespace json::fields;
  // `max_other_fo` is marked optional because a product may have no stock in another known
  // district.
  static const json::RecordTable table{"SkuFoStockRow", {
      field<&SkuFoStockRow::nm_id>("nm_id"),
      field<&SkuFoStockRow::units_in_fo>("units_in_fo"),
      field<&SkuFoStockRow::total_units>("total_units"),
      field<&SkuFoStockRow::max_other_fo>("max_other_fo", optional),
  }};
  return table;
}

const json::RecordTable& RegionStockHealthRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RegionStockHealthRow", {
      field<&RegionStockHealthRow::region_id>("region_id"),
      field<&RegionStockHealthRow::demanded_skus>("demanded_skus"),
      field<&RegionStockHealthRow::skus_without_fo_stock>("skus_without_fo_stock"),
  }};
  return table;
}

// Ids begin at 3 because the first two entries of region_labels have no code in this list. "ПФО"
// at index 2 gives 5, and a code outside the list gives nothing.
std::optional<std::int32_t> federal_district_region_id(std::string_view code) {
  static constexpr std::array<std::string_view, 8> codes = {"ЦФО", "СЗФО", "ПФО", "ЮФО", "СКФО", "УФО", "СФО", "ДВФО"};
  const auto at = std::ranges::find(codes, code);
  if (at == codes.end()) return std::nullopt;
  return static_cast<std::int32_t>(at - codes.begin()) + 3;
}

std::expected<std::vector<RegionDemandRow>, std::string> get_region_demand(std::optional<std::uint32_t> period_days,
                                                                           app::AppState& state) {
  auto counts = orders_of_period(period_days, *state.db, by_district);
  if (!counts) return std::unexpected(counts.error());
  std::vector<RegionDemandRow> rows;
  // All 12 rows are made first, so a region without orders is still listed with 0. Row index is id
  // minus 1 until the sort, so the summing has to come before it.
  for (std::size_t index = 0; index < region_labels.size(); ++index) {
    rows.push_back(RegionDemandRow{static_cast<std::int32_t>(index) + 1, std::string{region_labels[index]}, 0});
  }
  for (const analytics::DistrictOrdersRow& count : *counts) {
    std::optional<std::int32_t> region;
    // Counts of any other scope, and districts without a region id, are left out of the table.
    if (count.scope == analytics::russian_districts_scope) {
      if (const auto code = logistics::federal_district_of(count.name)) region = federal_district_region_id(*code);
    } else if (count.scope == analytics::foreign_countries_scope) {
      region = foreign_region_id;
    }
    // The id here is 3 to 10 or 12, so the index stays within the 12 rows.
    if (region) rows[static_cast<std::size_t>(*region - 1)].orders += count.orders;
  }
  // A stable sort keeps regions with equal orders in id order.
  std::ranges::stable_sort(rows, std::ranges::greater{}, &RegionDemandRow::orders);
  return rows;
}

std::expected<std::vector<OfficeStockTotalRow>, std::string> get_office_stocks_total(app::AppState& state) {
  auto totals = db::with_error_text(analytics::sum_latest_stock_by_office(*state.db), texts::read_office_totals_failed);
  if (!totals) return std::unexpected(totals.error());
  std::vector<OfficeStockTotalRow> rows;
  // Rows keep the order of the query. The names are moved out, as `totals` is not used again.
  for (analytics::OfficeStockRow& total : *totals) rows.push_back({std::move(total.office_name), total.stock});
  return rows;
}

std::expected<std::vector<SkuDemandRow>, std::string> get_demand_per_sku_in_fo(
    std::string fo, std::optional<std::uint32_t> period_days, app::AppState& state) {
  auto code = district_code(fo);
  if (!code) return std::unexpected(code.error());
  auto counts = orders_of_period(period_days, *state.db, by_sku_and_district);
  if (!counts) return std::unexpected(counts.error());
  std::vector<std::pair<std::int64_t, std::int64_t>> demand;
  // Gives each product's position in `demand`, which keeps the products in order of first
  // appearance.
  std::map<std::int64_t, std::size_t> entry_of;
  for (const analytics::SkuDistrictOrdersRow& count : *counts) {
    // A district name without a code gives an empty optional, which is unequal to any code, so
    // such rows are skipped too. Different names with the same code are summed.
    if (logistics::federal_district_of(count.federal_district) != *code) continue;
    auto [at, added] = entry_of.try_emplace(count.nm_id, demand.size());
    if (added) demand.emplace_back(count.nm_id, 0);
    demand[at->second].second += count.orders;
  }
  auto names = db::with_error_text(analytics::list_known_sku_names(*state.db), texts::read_sku_names_failed);
  if (!names) return std::unexpected(names.error());
  std::vector<SkuDemandRow> rows;
  rows.reserve(demand.size());
  for (analytics::NamedDemand& named : analytics::demand_with_names(demand, *names)) {
    rows.push_back(SkuDemandRow{.nm_id = named.nm_id, .product_name = std::move(named.name), .orders = named.demand});
  }
  // Sorted once the sums are complete; products with equal orders keep the order they had in the
  // named list.
  std::ranges::stable_sort(rows, std::ranges::greater{}, &SkuDemandRow::orders);
  return rows;
}

std::expected<std::vector<SkuFoStockRow>, std::string> get_stock_per_sku_in_fo(std::string fo, app::AppState& state) {
  auto code = district_code(fo);
  if (!code) return std::unexpected(code.error());
  // Offices without a code are kept, so that total_units covers the product's whole stock and not
  // just the mapped part.
  auto products = stock_by_product_and_code(*state.db, true);
  if (!products) return std::unexpected(products.error());
  std::vector<SkuFoStockRow> rows;
  for (const ProductStock& product : *products) rows.push_back(stock_row(product, *code));
  std::ranges::stable_sort(rows, std::ranges::greater{}, &SkuFoStockRow::total_units);
  return rows;
}

std::expected<std::vector<RegionStockHealthRow>, std::string> get_region_stock_health(
    std::optional<std::uint32_t> period_days, app::AppState& state) {
  auto counts = orders_of_period(period_days, *state.db, by_sku_and_district);
  if (!counts) return std::unexpected(counts.error());
  // Keyed by code and product, so that several rows for one pair are summed before the test for at
  // least one order.
  std::map<std::pair<std::string_view, std::int64_t>, std::int64_t> demand;
  for (const analytics::SkuDistrictOrdersRow& count : *counts) {
    if (const auto code = logistics::federal_district_of(count.federal_district)) {
      demand[{*code, count.nm_id}] += count.orders;
    }
  }
  // Offices without a code are dropped, because only the units of named districts are asked for
  // below.
  auto products = stock_by_product_and_code(*state.db, false);
  if (!products) return std::unexpected(products.error());
  // Points into `products`, which must stay unchanged while this map is in use.
  std::map<std::int64_t, const ProductStock*> stock_of;
  for (const ProductStock& product : *products) stock_of.emplace(product.nm_id, &product);

  std::map<std::int32_t, RegionStockHealthRow> by_region;
  for (const auto& [key, orders] : demand) {
    const auto& [code, nm_id] = key;
    const auto region = federal_district_region_id(code);
    // A pair counts as demanded only when its orders sum to at least 1 and its code has a region
    // id.
    if (orders < 1 || !region) continue;
    // A region's row is made by its first demanded product, so regions without demand are missing
    // from the result, unlike in get_region_demand.
    RegionStockHealthRow& row =
        by_region.try_emplace(*region, RegionStockHealthRow{.region_id = *region}).first->second;
    ++row.demanded_skus;
    const auto stock = stock_of.find(nm_id);
    // A product absent from the stock map counts like one with no units in the district: of three
    // demanded products with 4 units, 0 units and no entry, two are counted.
    if (stock == stock_of.end() || stock->second->units_of(code) < 1) ++row.skus_without_fo_stock;
  }
  std::vector<RegionStockHealthRow> rows;
  // The map hands the rows over in rising order of region id.
  for (auto& [region, row] : by_region) rows.push_back(row);
  return rows;
}

}  // namespace quillon::wb_public

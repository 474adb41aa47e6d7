#pragma once
// The regional demand and stock reports over the stored order geography (`orders_geo`) and the
// latest office stocks (`stocks_sizes_offices`): orders per delivery region, stock per office, the
// products ordered from one federal district, where each product's stock lies by district, and per
// district how many ordered products have no stock there. They write nothing.
//
// Regions are numbered as in the destination catalogue; a district text is joined to them through
// its federal district code. Periods end today (local) and start `periodDays` (30 when none) days
// earlier; a start outside the calendar answers "Некорректный период: {}" before any read. A failed
// read answers its step's prefix and the storage error. Rows with equal sort keys keep the order in
// which their product first appeared.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::wb_public {

struct RegionDemandRow {
  std::int32_t region_id = 0;
  std::string region_label;
  std::int64_t orders = 0;

  static const json::RecordTable& json_table();
};

struct OfficeStockTotalRow {
  std::string office_name;
  std::int64_t total_stock = 0;

  static const json::RecordTable& json_table();
};

struct SkuDemandRow {
  std::int64_t nm_id = 0;
  std::string product_name;  // empty for a product missing from `known_skus`
  std::int64_t orders = 0;

  static const json::RecordTable& json_table();
};

struct FoUnits {
  std::string fo;
  std::int64_t units = 0;

  static const json::RecordTable& json_table();
};

struct SkuFoStockRow {
  std::int64_t nm_id = 0;
  std::int64_t units_in_fo = 0;
  std::int64_t total_units = 0;
  std::optional<FoUnits> max_other_fo;

  static const json::RecordTable& json_table();
};

struct RegionStockHealthRow {
  std::int32_t region_id = 0;
  std::uint64_t demanded_skus = 0;
  std::uint64_t skus_without_fo_stock = 0;

  static const json::RecordTable& json_table();
};

// The region of a district code: ЦФО 3, СЗФО 4, ПФО 5, ЮФО 6, СКФО 7, УФО 8, СФО 9, ДВФО 10.
std::optional<std::int32_t> federal_district_region_id(std::string_view code);

// All twelve regions, by orders descending.
std::expected<std::vector<RegionDemandRow>, std::string> get_region_demand(std::optional<std::uint32_t> period_days,
                                                                           app::AppState& state);
std::expected<std::vector<OfficeStockTotalRow>, std::string> get_office_stocks_total(app::AppState& state);
// `fo` a code or a district name; by orders descending.
std::expected<std::vector<SkuDemandRow>, std::string> get_demand_per_sku_in_fo(
    std::string fo, std::optional<std::uint32_t> period_days, app::AppState& state);
// By total units descending.
std::expected<std::vector<SkuFoStockRow>, std::string> get_stock_per_sku_in_fo(std::string fo, app::AppState& state);
// By region ascending; districts without orders in the period have no row.
std::expected<std::vector<RegionStockHealthRow>, std::string> get_region_stock_health(
    std::optional<std::uint32_t> period_days, app::AppState& state);

}  // namespace quillon::wb_public

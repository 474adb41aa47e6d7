#pragma once
// The supply plan: each product's current stock split over the federal districts its buyers lived
// in during the window, in proportion to their orders, with the district's busiest warehouse as the
// place to send it (none: a candidate for a first supply there). The computation is pure; the
// command reads the warehouse map under one hold of the lock, then each input in a read of its own,
// and writes nothing. The plan of a window is kept while nothing is written, for its pages
// (supply_plan_page.h).

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics/reads/logistics_queries.h"
#include "app/logistics/districts.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::logistics {

enum class PlanConfidence { high, medium, low };
std::span<const std::string_view> enum_names(PlanConfidence);

struct SupplyPlanRow {
  std::int64_t nm_id = 0;
  std::string product_name;
  std::string destination_fo;
  std::optional<std::string> recommended_warehouse;
  std::uint32_t recommended_units = 0;
  double demand_share_pct = 0;
  std::uint32_t orders_in_window = 0;
  PlanConfidence confidence = PlanConfidence::low;
  bool is_new_supply = false;

  static const json::RecordTable& json_table();
};

struct SupplyPlan {
  std::uint32_t window_days = 0;
  std::vector<SupplyPlanRow> rows;  // most units first, then by nm_id and district code
  std::uint64_t skus_planned = 0;
  std::vector<std::string> warnings;

  static const json::RecordTable& json_table();
};

// Orders of the window of one day and route: the buyer's district text, the product, their number.
struct DemandOrder {
  std::string_view destination;
  std::int64_t nm_id = 0;
  std::uint32_t orders = 1;
};

struct SupplyPlanInput {
  std::span<const DemandOrder> orders;
  const analytics::ProductStock& stock;
  const analytics::SkuNames& names;
  // District code → the recommended warehouse.
  const std::map<std::string_view, std::string>& warehouse_of_district;
  std::uint32_t window_days = 0;
};

SupplyPlan build_supply_plan(const SupplyPlanInput& input);

// District code → the warehouse with most orders there, of the counts by warehouse (most first,
// equal counts by name); of equal counts the first.
std::map<std::string_view, std::string> busiest_warehouses(const std::vector<analytics::WarehouseOrdersRow>& counts,
                                                           const WarehouseDistrictMap& warehouses);

// The command `get_supply_plan`; the window defaults to 60 days. Errors: "Неверное значение
// windowDays: {}" before any read, then "Ошибка загрузки справочника складов: {}", "Ошибка чтения
// заказов: {}", "Ошибка чтения остатков: {}", "Ошибка чтения истории складов: {}", "Ошибка чтения
// названий товаров: {}".
std::expected<SupplyPlan, std::string> get_supply_plan(std::optional<std::uint32_t> window_days,
                                                       app::AppState& state);

// The same plan as the state keeps it between calls (period_memo.h), for its pages.
std::expected<std::shared_ptr<const SupplyPlan>, std::string> kept_supply_plan(std::optional<std::uint32_t> window_days,
                                                                              app::AppState& state);

}  // namespace quillon::logistics

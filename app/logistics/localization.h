#pragma once
// The localization index (ИЛ) and the distribution index (ИРП, percent) of a list of orders, with
// the breakdown by SKU, warehouse and route, and the what-if simulation of shipping added orders
// from another warehouse. Both computations are pure and cannot fail: what cannot be classified is
// counted and named in the warnings, and the index falls back to 1.0.
//
// An order is classified when its warehouse resolves to a district code and its buyer's district
// text names one; it is local when the two codes lie in one route area. Orders of warehouses whose
// name holds "СГТ" count with the coefficient 1.0 and have no SKU row. Rows with equal sort keys
// keep the order in which their SKU, warehouse or route was first seen.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/analytics/reads/logistics_queries.h"
#include "app/logistics/districts.h"
#include "core/json/fwd.h"

namespace quillon::logistics {

// The `orders` orders of one day and route: `warehouse` ships them, `oblast_okrug_name` is the
// buyer's district text.
using OrderRoute = analytics::OrderRouteRow;

struct LocalizationSkuRow {
  std::int64_t nm_id = 0;
  std::string product_name;
  std::uint64_t orders = 0;
  std::uint64_t local_orders = 0;
  double local_share_pct = 0;
  double ktr = 0;
  double krp_pct = 0;
  double contribution_to_il = 0;
  std::optional<std::string> abc_class;

  static const json::RecordTable& json_table();
};

struct WarehouseShipmentRow {
  std::string office_name;
  std::string federal_district;
  std::uint64_t orders_shipped = 0;
  double share_of_total_pct = 0;

  static const json::RecordTable& json_table();
};

struct RouteCell {
  std::string warehouse_fo;
  std::string destination_fo;
  std::uint64_t orders = 0;
  bool is_local = false;

  static const json::RecordTable& json_table();
};

struct LocalizationReport {
  std::string computed_at;
  std::string computed_for_date;
  std::string period_start;
  std::string period_end;
  double localization_index = 1.0;
  double distribution_index_pct = 0;
  std::uint64_t total_orders = 0;
  std::uint64_t local_orders = 0;
  double local_share_pct = 0;
  std::uint64_t exception_orders = 0;
  std::vector<LocalizationSkuRow> per_sku;  // by contribution_to_il, largest first
  std::vector<WarehouseShipmentRow> per_warehouse;  // by orders_shipped, most first
  std::vector<RouteCell> heatmap;  // by orders, most first
  std::vector<std::string> warnings;

  static const json::RecordTable& json_table();
};

// One scenario line: ship `additional_orders` more orders of the SKU from `destination_office_name`.
struct SimulationInput {
  std::int64_t nm_id = 0;
  std::string destination_office_name;
  std::uint32_t additional_orders = 0;

  static const json::RecordTable& json_table();
};

struct LocalizationSimulation {
  double baseline_il = 1.0;
  double baseline_irp_pct = 0;
  double projected_il = 1.0;
  double projected_irp_pct = 0;
  double savings_per_month_rub = 0;  // negative when the scenario makes logistics dearer
  std::vector<std::string> assumptions;

  static const json::RecordTable& json_table();
};

// The maps the computations read beside the orders; owned by the caller.
struct LocalizationLookups {
  const WarehouseDistrictMap& warehouses;
  const analytics::AbcClasses& abc_classes;
  const analytics::SkuNames& names;
};

// `computed_for_date` and `period_end` both take `period_end`.
LocalizationReport compute_localization_index(std::span<const OrderRoute> routes, const LocalizationLookups& lookups,
                                              std::string computed_at, std::string period_start,
                                              std::string period_end);

// The indices of `routes` before and after the scenario lines, and the monthly saving at
// `cost_per_order` roubles over a history of `period_days` days.
LocalizationSimulation simulate_localization_impact(std::span<const OrderRoute> routes,
                                                    const LocalizationLookups& lookups,
                                                    std::span<const SimulationInput> simulations,
                                                    double cost_per_order, std::int64_t period_days);

}  // namespace quillon::logistics

/*
 * Splits each product's stock over the federal districts that ordered it. get_supply_plan copies
 * the plan that kept_supply_plan obtains through the memo in the state; when a plan has to be
 * computed, plan_of reads the inputs and calls build_supply_plan. That function groups orders by
 * product and district, lets plan_product share out the units of one product, sorts the rows and
 * adds the warnings. busiest_warehouses prepares the warehouse suggested for a district. A failed
 * read ends the computation with its error text, so no partial plan is returned.
 */
#include "app/logistics/supply_plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "app/db/storage_errors.h"
#include "app/logistics/districts.h"
#include "app/logistics/logistics_memos.h"
#include "app/logistics/logistics_period.h"
#include "app/logistics/rounding.h"
#include "core/json/record.h"
#include "core/text/plural_ru.h"

namespace quillon::logistics {

// The names stand in the order of the enumerators, from high to low.
std::span<const std::string_view> enum_names(PlanConfidence) {
  static constexpr std::array<std::string_view, 3> names = {"high", "medium", "low"};
  return names;
}

const json::RecordTable& SupplyPlanRow::json_table() {
  using namespace json::fields;
  // The warehouse is the one field marked optional, as a row for a district without a known
  // warehouse has none.
  static const json::RecordTable table{"SupplyPlanRow", {
      field<&SupplyPlanRow::nm_id>("nm_id"),
      field<&SupplyPlanRow::product_name>("product_name"),
      field<&SupplyPlanRow::destination_fo>("destination_fo"),
      field<&SupplyPlanRow::recommended_warehouse>("recommended_warehouse", optional),
      field<&SupplyPlanRow::recommended_units>("recommended_units"),
      field<&SupplyPlanRow::demand_share_pct>("demand_share_pct"),
      field<&SupplyPlanRow::orders_in_window>("orders_in_window"),
      field<&SupplyPlanRow::confidence>("confidence"),
      field<&SupplyPlanRow::is_new_supply>("is_new_supply"),
  }};
  return table;
}

const json::RecordTable& SupplyPlan::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SupplyPlan", {
      field<&SupplyPlan::window_days>("window_days"),
      field<&SupplyPlan::rows>("rows"),
      field<&SupplyPlan::skus_planned>("skus_planned"),
      field<&SupplyPlan::warnings>("warnings"),
  }};
  return table;
}

namespace {

constexpr std::uint32_t default_window_days = 60;

// Takes the product's total over the recognised districts, so all rows of a product share one
// level: 9 orders are low, 10 to 29 medium, 30 and more high.
PlanConfidence confidence_of(std::uint32_t orders) {
  if (orders < 10) return PlanConfidence::low;
  if (orders < 30) return PlanConfidence::medium;
  return PlanConfidence::high;
}

std::uint32_t floor_units(double units) {
  // The negated test also turns NaN into 0.
  if (!(units > 0)) return 0;
  // The cap comes before the cast because converting a double outside the range of the integer
  // type is undefined behaviour.
  return static_cast<std::uint32_t>(std::min(std::floor(units), double{std::numeric_limits<std::uint32_t>::max()}));
}

using DistrictCounts = std::map<std::string_view, std::uint32_t>;  // district code → orders

// The rows of one product with stock and orders, units topped up to its stock.
std::vector<SupplyPlanRow> plan_product(std::int64_t nm_id, std::uint32_t stock, const DistrictCounts& counts,
                                        const SupplyPlanInput& input) {
  // Only orders with a recognised district are in counts, so the shares below add up to the whole
  // of that demand.
  std::uint32_t total = 0;
  for (const auto& [code, count] : counts) total += count;
  std::vector<std::pair<std::string_view, std::uint32_t>> districts(counts.begin(), counts.end());
  // The map walks codes in byte order, so the stable sort breaks equal counts by code.
  std::ranges::stable_sort(districts, std::ranges::greater{}, &std::pair<std::string_view, std::uint32_t>::second);

  const auto name = input.names.find(nm_id);
  const PlanConfidence confidence = confidence_of(total);
  std::vector<SupplyPlanRow> rows;
  std::uint64_t placed = 0;
  for (const auto& [code, count] : districts) {
    // With 10 units and orders of 3, 3 and 1 the exact parts are 4.29, 4.29 and 1.43, floored to
    // 4, 4 and 1.
    const double share = static_cast<double>(count) / static_cast<double>(total);
    const auto warehouse = input.warehouse_of_district.find(code);
    SupplyPlanRow row{nm_id,
                      name != input.names.end() ? name->second : std::string(),
                      std::string(code),
                      warehouse != input.warehouse_of_district.end() ? std::optional(warehouse->second) : std::nullopt,
                      floor_units(share * static_cast<double>(stock)),
                      round_to(share * 100.0, 1),
                      count,
                      confidence};
    // Having no warehouse with orders in this district during the window is what marks a new
    // supply.
    row.is_new_supply = !row.recommended_warehouse;
    placed += row.recommended_units;
    rows.push_back(std::move(row));
  }
  // Flooring leaves some units over, and they go one each to the rows from the largest demand
  // down. In the example above 9 of 10 are placed, so the first row rises from 4 to 5. The modulo
  // needs at least one row, which the caller provides by skipping products without demand.
  for (std::uint64_t k = 0; placed + k < stock; ++k) ++rows[k % rows.size()].recommended_units;
  // Runs after the top-up, as a row floored to 0 may still gain a unit. With 2 units and three
  // districts of one order each, all floor to 0, the first two get 1 and the third is dropped.
  std::erase_if(rows, [](const SupplyPlanRow& row) { return row.recommended_units == 0; });
  return rows;
}

// unrecognised counts orders, while without_orders counts products.
std::vector<std::string> plan_warnings(const SupplyPlan& plan, std::uint64_t unrecognised, std::uint64_t without_orders) {
  std::vector<std::string> warnings;
  if (unrecognised > 0) {
    warnings.push_back(fmt::format("{} с нераспознанным ФО получателя не учтены в спросе.",
                                   text::count_ru(unrecognised, {"заказ", "заказа", "заказов"})));
  }
  if (without_orders > 0) {
    warnings.push_back(fmt::format(
        "{} SKU с остатком, но без заказов за окно — план не построен (нет сигнала спроса).", without_orders));
  }
  if (plan.rows.empty()) {
    warnings.emplace_back("План поставки пуст: нет SKU одновременно с остатком и заказами за окно.");
    // Returns here because all_of is true for an empty range, so an empty plan would also get the
    // low-confidence warning below.
    return warnings;
  }
  const auto new_supplies = std::ranges::count_if(plan.rows, &SupplyPlanRow::is_new_supply);
  if (new_supplies > 0) {
    warnings.push_back(fmt::format(
        "{} — в ФО, где у вас ещё нет склада (кандидаты на новую поставку).",
        text::count_ru(new_supplies, {"рекомендация", "рекомендации", "рекомендаций"})));
  }
  if (std::ranges::all_of(plan.rows, [](const auto& row) { return row.confidence == PlanConfidence::low; })) {
    warnings.emplace_back("Заказов за окно мало — план ориентировочный, точность вырастет по мере накопления данных.");
  }
  return warnings;
}

}  // namespace

std::map<std::string_view, std::string> busiest_warehouses(const std::vector<analytics::WarehouseOrdersRow>& counts,
                                                           const WarehouseDistrictMap& warehouses) {
  std::map<std::string_view, std::pair<std::string, std::int64_t>> best;
  for (const analytics::WarehouseOrdersRow& row : counts) {
    const auto district = resolve_warehouse_district(warehouses, row.warehouse);
    const auto code = district ? federal_district_of(*district) : std::nullopt;
    // A warehouse whose district cannot be resolved to a code is never recommended.
    if (!code) continue;
    const auto [kept, added] = best.try_emplace(*code, row.warehouse, row.orders);
    // Strictly greater, so the earlier row wins a tie: with A at 40, B at 40 and C at 55 in one
    // district, A is kept over B and then replaced by C.
    if (!added && row.orders > kept->second.second) kept->second = {row.warehouse, row.orders};
  }
  std::map<std::string_view, std::string> chosen;
  // The names are moved out of best, which is not used again.
  for (auto& [code, warehouse] : best) chosen.emplace(code, std::move(warehouse.first));
  return chosen;
}

SupplyPlan build_supply_plan(const SupplyPlanInput& input) {
  std::unordered_map<std::int64_t, DistrictCounts> demand;
  std::uint64_t unrecognised = 0;
  DistrictCodes destinations;
  for (const DemandOrder& order : input.orders) {
    const auto code = destinations.of(order.destination);
    if (!code) {
      // Adds the number of orders in the row, not 1, since one row can stand for several.
      unrecognised += order.orders;
      continue;
    }
    demand[order.nm_id][*code] += order.orders;
  }

  SupplyPlan plan;
  plan.window_days = input.window_days;
  std::uint64_t without_orders = 0;
  std::vector<std::pair<std::int64_t, std::uint32_t>> stocked(input.stock.begin(), input.stock.end());
  // Fixes the order of products by nm_id, whatever order the stock container yields.
  std::ranges::sort(stocked);
  for (const auto& [nm_id, stock] : stocked) {
    if (stock == 0) continue;
    const auto counts = demand.find(nm_id);
    if (counts == demand.end() || counts->second.empty()) {
      // Also reached when the product did have orders but none with a recognised district.
      ++without_orders;
      continue;
    }
    for (SupplyPlanRow& row : plan_product(nm_id, stock, counts->second, input)) plan.rows.push_back(std::move(row));
    // plan_product places every unit of a stock above 0, so a product counted here has at least
    // one row.
    ++plan.skus_planned;
  }
  std::ranges::stable_sort(plan.rows, [](const SupplyPlanRow& a, const SupplyPlanRow& b) {
    // The units are swapped between the two sides to sort them downwards, while nm_id and district
    // code go upwards.
    return std::tie(b.recommended_units, a.nm_id, a.destination_fo) <
           std::tie(a.recommended_units, b.nm_id, b.destination_fo);
  });
  plan.warnings = plan_warnings(plan, unrecognised, without_orders);
  return plan;
}

namespace {

// The plan of the window, read and computed.
std::expected<SupplyPlan, std::string> plan_of(const LogisticsPeriod& period, std::uint32_t window,
                                               db::Database& database) {
  // The reads run one after another and the first failure is returned, so the order here decides
  // which error the user sees.
  auto warehouses = read_warehouse_district_map(database);
  if (!warehouses) return std::unexpected(std::move(warehouses.error()));
  auto routes =
      db::with_error_text(analytics::list_order_routes(database, period.from, period.to), "Ошибка чтения заказов: ");
  if (!routes) return std::unexpected(std::move(routes.error()));
  auto stock = db::with_error_text(analytics::list_latest_product_stock(database), "Ошибка чтения остатков: ");
  if (!stock) return std::unexpected(std::move(stock.error()));
  auto counts = db::with_error_text(analytics::count_orders_by_warehouse(database, period.from, period.to),
                                    "Ошибка чтения истории складов: ");
  if (!counts) return std::unexpected(std::move(counts.error()));
  auto names = db::with_error_text(analytics::list_known_sku_names(database), "Ошибка чтения названий товаров: ");
  if (!names) return std::unexpected(std::move(names.error()));

  std::vector<DemandOrder> orders;
  orders.reserve(routes->rows.size());
  // Each DemandOrder only views the district text, so routes has to stay alive until the plan is
  // built.
  for (const analytics::OrderRouteRow& route : routes->rows) orders.push_back({route.oblast_okrug_name, route.nm_id, route.orders});
  const auto warehouse_of_district = busiest_warehouses(*counts, *warehouses);
  // SupplyPlanInput holds references and a span; the locals behind them outlive this call, and the
  // finished plan owns its strings.
  return build_supply_plan({orders, *stock, *names, warehouse_of_district, window});
}

}  // namespace

std::expected<std::shared_ptr<const SupplyPlan>, std::string> kept_supply_plan(std::optional<std::uint32_t> window_days,
                                                                              app::AppState& state) {
  const std::uint32_t window = window_days.value_or(default_window_days);
  // An invalid window is refused here, before the memo or the database is used.
  auto period = logistics_period(window, "windowDays");
  if (!period) return std::unexpected(std::move(period.error()));
  // The callback captures period and window by reference, so it may run only during this call.
  return state.logistics_memos->supply_plan.report(*state.db, *period,
                                                   [&] { return plan_of(*period, window, *state.db); });
}

std::expected<SupplyPlan, std::string> get_supply_plan(std::optional<std::uint32_t> window_days,
                                                       app::AppState& state) {
  auto plan = kept_supply_plan(window_days, state);
  if (!plan) return std::unexpected(std::move(plan.error()));
  // Copies the whole plan, because the kept one is shared and const.
  return **plan;
}

}  // namespace quillon::logistics

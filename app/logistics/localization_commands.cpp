/*
 * Turns the stored orders of the last 91 days into the localization report or into a what-if
 * simulation. Both paths fix the period from the clock, gather the orders and the three lookup
 * maps into one value and hand them to the pure computations. The report's reads sit in a callback
 * given to the memo in the application state, while the simulation gathers afresh on each call.
 * Errors travel up as ready texts, and the first one ends the call.
 */
#include "app/logistics/localization_commands.h"

#include <utility>

#include "app/analytics/reads/logistics_queries.h"
#include "app/db/storage_errors.h"
#include "app/logistics/districts.h"
#include "app/logistics/logistics_memos.h"
#include "app/logistics/logistics_period.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::logistics {
namespace {

// Both the length of the period read and the `period_days` of the simulation: the monthly saving
// is scaled to the history it was computed from, so the two must stay equal.
constexpr std::uint32_t history_days = 91;
constexpr double cost_per_order_rub = 60.0;

struct LocalizationInputs {
  std::string period_start;
  std::string period_end;
  WarehouseDistrictMap warehouses;
  analytics::OrderRoutes routes;
  analytics::AbcClasses abc_classes;
  analytics::SkuNames names;

  // The result refers to this object's own maps, so the object must outlive it and stay in place
  // while it is used.
  LocalizationLookups lookups() const { return {warehouses, abc_classes, names}; }
};

std::expected<LocalizationInputs, std::string> gather_inputs(db::Database& database, const LogisticsPeriod& period) {
  LocalizationInputs inputs;
  inputs.period_start = period.from;
  inputs.period_end = period.to;

  // This error is passed on as it is; the reads below get their prefix here.
  auto warehouses = read_warehouse_district_map(database);
  if (!warehouses) return std::unexpected(std::move(warehouses.error()));
  inputs.warehouses = std::move(*warehouses);
  auto routes = db::with_error_text(analytics::list_order_routes(database, inputs.period_start, inputs.period_end),
                                    "Ошибка чтения заказов: ");
  if (!routes) return std::unexpected(std::move(routes.error()));
  inputs.routes = std::move(*routes);
  auto abc_classes = db::with_error_text(analytics::list_abc_classes(database), "Ошибка чтения ABC-классов: ");
  if (!abc_classes) return std::unexpected(std::move(abc_classes.error()));
  inputs.abc_classes = std::move(*abc_classes);
  auto names = db::with_error_text(analytics::list_known_sku_names(database), "Ошибка чтения названий товаров: ");
  if (!names) return std::unexpected(std::move(names.error()));
  inputs.names = std::move(*names);
  return inputs;
}

}  // namespace

std::expected<LocalizationReport, std::string> compute_localization_report(app::AppState& state) {
  // One reading of the clock serves the period and `computed_at`, so midnight cannot fall between
  // them.
  const time::Now now = time::active_clock().now();
  auto period = logistics_period(history_days, "period", now);
  if (!period) return std::unexpected(std::move(period.error()));
  auto kept = state.logistics_memos->localization.report(*state.db, *period, [&]() -> std::expected<LocalizationReport, std::string> {
    auto inputs = gather_inputs(*state.db, *period);
    if (!inputs) return std::unexpected(std::move(inputs.error()));
    // `computed_at` is left empty because the kept report may answer later calls too.
    return compute_localization_index(inputs->routes.rows, inputs->lookups(), "", std::move(inputs->period_start),
                                      std::move(inputs->period_end));
  });
  if (!kept) return std::unexpected(std::move(kept.error()));
  // A copy is stamped with this call's time; the kept report stays as computed.
  LocalizationReport report = **kept;
  report.computed_at = time::format_rfc3339_local(now.utc, now.local_offset);
  return report;
}

std::expected<LocalizationReport, std::string> compute_localization_index_now(app::AppState& state) {
  return compute_localization_report(state);
}

std::expected<LocalizationSimulation, std::string> simulate_localization(std::vector<SimulationInput> simulations,
                                                                         app::AppState& state) {
  auto period = logistics_period(history_days, "period", time::active_clock().now());
  if (!period) return std::unexpected(std::move(period.error()));
  auto inputs = gather_inputs(*state.db, *period);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  return simulate_localization_impact(inputs->routes.rows, inputs->lookups(), simulations, cost_per_order_rub,
                                      history_days);
}

}  // namespace quillon::logistics

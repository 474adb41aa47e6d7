/*
 * Makes three to five rows for each product that has an id: three from the report itself, and up
 * to two that depend on the plan found for that product and the run's day.
 */
#include "market/wb/transform/stock_metric_rows.h"

#include <cmath>
#include <optional>

namespace quillon::market {
namespace {

// The first matching plan wins. A plan of 0 is returned as 0, distinct from nullopt for no plan,
// so callers test both.
std::optional<double> units_plan(const WbSyncData& data, std::int64_t nm_id) {
  for (const SyncPlanValue& plan : data.plans) {
    if (plan.date == data.date && plan.product_id == nm_id && plan.metric == "plan_units") return plan.value;
  }
  return std::nullopt;
}

// The deviation in percent with one decimal, rounded half away from zero.
double plan_deviation_percent(double orders, double plan) {
  // Scaling by 10 around the rounding keeps one decimal: 110 orders against a plan of 80 give
  // 37.5, and 95 against 110 give -13.6. The plan must not be 0.
  return std::round((orders - plan) / plan * 100.0 * 10.0) / 10.0;
}

}  // namespace

std::vector<NormalizedMetricRow> stock_products_to_normalized_metrics(const WbSyncData& data) {
  std::vector<NormalizedMetricRow> rows;
  for (const StockProductData& product : data.stock_products) {
    if (!has_product_id(product)) continue;
    const auto row = [&](const char* metric, double value, const char* unit, const char* source) {
      rows.push_back({data.date, product.nmID, product.name, metric, value, unit, source});
    };
    const ProductMetrics& metrics = product.metrics;
    const std::optional<double> plan = units_plan(data, product.nmID);
    if (plan && *plan != 0) row("План заказов", *plan, "шт", "manual");
    row("заказы_шт", static_cast<double>(metrics.ordersCount), "шт", "api");
    row("заказы_руб", metrics.ordersSum, "руб", "api");
    row("оборачиваемость_дн", static_cast<double>(metrics.saleRate.days), "дн", "api");
    // The plan is the divisor, so the deviation needs one above zero; a missing or zero plan
    // leaves only the three report rows.
    if (plan && *plan > 0) {
      row("отклонение_план_факт_pct", plan_deviation_percent(static_cast<double>(metrics.ordersCount), *plan), "%",
          "calc");
    }
  }
  return rows;
}

}  // namespace quillon::market

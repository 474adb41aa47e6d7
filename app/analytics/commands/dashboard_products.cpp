/*
 * Gathers the product sums and the rows' risk parts in one `sum_products` call, then derives the
 * leak baselines and the risk table from them. The ABC answer is a request of its own that passes
 * its dates straight to its read. Inside the callbacks failures are database errors; they become
 * text at the outer call.
 */
#include "app/analytics/commands/dashboard_products.h"

#include "app/analytics/reads/dashboard/metric_keys.h"
#include "app/analytics/reads/dashboard/product_sums.h"
#include "app/analytics/store/metric_sums/sums_reads.h"
#include "app/db/database.h"
#include "app/db/storage_errors.h"
#include "core/json/record.h"

namespace quillon::analytics {

const json::RecordTable& DashboardProducts::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"DashboardProducts", {
      field<&DashboardProducts::leak_baselines>("leak_baselines"),
      field<&DashboardProducts::risk>("risk"),
      field<&DashboardProducts::period_has_products>("period_has_products"),
  }};
  return table;
}

std::expected<DashboardProducts, std::string> get_dashboard_products(std::string date_from, std::string date_to,
                                                                     std::optional<std::int64_t> sku_id,
                                                                     app::AppState& state) {
  namespace keys = metric_keys;
  // The profit, the revenue and the cost items, and the risk table's weighted means.
  std::vector<std::string_view> measures{keys::revenue, keys::net_profit, keys::order_revenue, keys::net_margin,
                                         keys::orders_drr};
  // The cost items come from the list the leak detector shares, so an item added there is summed
  // here too.
  measures.insert(measures.end(), leak_cost_items.begin(), leak_cost_items.end());
  return db::with_error_text(state.db->with_connection(
      [&](sqlite::Connection& connection) -> std::expected<DashboardProducts, sqlite::Error> {
        // Filled by the callback while `sum_products` runs and moved into `risk_products`
        // afterwards. The order matters: before the sums are done it is incomplete, after the move
        // it must not be used.
        RiskPartsOfRows rows;
        auto products = sum_products(connection, date_from, date_to, sku_id, measures,
                                     [&](const PeriodRow& row) { rows.note(row); });
        if (!products) return std::unexpected(products.error());
        auto risk = risk_products(connection, date_from, date_to, sku_id, *products, std::move(rows));
        if (!risk) return std::unexpected(risk.error());
        // Takes no `sku_id`, so choosing one product does not change the flag; a single day with
        // products makes it true.
        auto days = days_with_products(connection, date_from, date_to);
        if (!days) return std::unexpected(days.error());
        return DashboardProducts{leak_baselines(*products), std::move(*risk), *days > 0};
      }));
}

std::expected<AbcProducts, std::string> get_dashboard_abc(std::string date_from, std::string date_to,
                                                          app::AppState& state) {
  return db::with_error_text(state.db->with_connection(
      [&](sqlite::Connection& connection) { return read_abc_products(connection, date_from, date_to); }));
}

}  // namespace quillon::analytics

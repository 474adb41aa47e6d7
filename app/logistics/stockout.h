#pragma once
// The stock-out forecast: per product and warehouse, the days its stock there lasts at the pace the
// warehouse shipped the product over the last 14 days; a pair under 7 days is at risk (critical
// under 3). Each pair at risk raises one notification per local day (its source id holds the day);
// newly stored critical ones are announced by `localization_critical_alerts_created`.
//
// The forecast and the notification builder are pure. The command takes the lock for each read and
// each notification insert on its own; a notification that cannot be stored is reported on standard
// error and skipped.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/analytics/reads/logistics_queries.h"
#include "app/db/notifications.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"
#include "platform/webview/app_handle.h"

namespace quillon::logistics {

enum class StockoutSeverity { critical, warning };
std::span<const std::string_view> enum_names(StockoutSeverity);

struct StockoutRow {
  std::int64_t nm_id = 0;
  std::string office_name;
  std::uint32_t stock_count = 0;
  std::uint32_t orders_count = 0;
  double avg_orders_per_day = 0;  // rounded to two decimals
  double days_left = 0;           // rounded to two decimals
  StockoutSeverity severity = StockoutSeverity::warning;

  static const json::RecordTable& json_table();
};

struct StockoutEvalResult {
  std::uint64_t burn_rates_total = 0;
  std::uint64_t notifications_created = 0;
  std::uint64_t notifications_critical_created = 0;
  std::vector<StockoutRow> burn_rates;
  std::vector<std::string> warnings;

  static const json::RecordTable& json_table();
};

// Orders of the window of one day and route: their warehouse, product and number.
struct ShippedOrder {
  std::string_view warehouse;
  std::int64_t nm_id = 0;
  std::uint32_t orders = 1;
};

// The pairs at risk, critical first, then fewest days left, then by nm_id and office name. None for
// a window of 0 days.
std::vector<StockoutRow> evaluate_stockouts(std::span<const analytics::SkuOfficeUnitsRow> stock,
                                            std::span<const ShippedOrder> orders, std::uint32_t window_days);

// `created_at` is the "+00:00" UTC time; `day` ("%Y-%m-%d", the local date) goes into the source id.
db::NewNotification build_stockout_notification(const StockoutRow& row, std::int64_t seller_id,
                                                std::string_view created_at, std::string_view day);

// The command `evaluate_stockouts_now`. Errors: "Ошибка чтения остатков по складам: {}",
// "Ошибка чтения orders_geo: {}".
std::expected<StockoutEvalResult, std::string> evaluate_stockouts_now(app::AppState& state,
                                                                      const webview::AppHandle& app);

}  // namespace quillon::logistics

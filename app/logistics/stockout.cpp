/*
 * Forecasts which product and warehouse pairs will soon run out of stock and turns each of them
 * into a notification. The command evaluate_stockouts_now reads the stock, then the order routes
 * of the window, and hands both to evaluate_stockouts, which divides the units by the daily pace
 * and returns sorted rows. build_stockout_notification makes one record per row, and
 * store_logistics_alerts takes the whole batch and gives back the counts for the result. The
 * forecast and the builder work on their arguments alone, so the database is reached only through
 * the command.
 */
#include "app/logistics/stockout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <unordered_map>

#include <fmt/format.h>

#include "app/db/storage_errors.h"
#include "app/logistics/logistics_alerts.h"
#include "app/logistics/logistics_period.h"
#include "app/logistics/rounding.h"
#include "core/json/float_format.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/text/decimal_text.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"
#include "core/text/plural_ru.h"

namespace quillon::logistics {

// The names stand in the order of the enumerators, so a new severity needs its name at the same
// position.
std::span<const std::string_view> enum_names(StockoutSeverity) {
  static constexpr std::array<std::string_view, 2> names = {"critical", "warning"};
  return names;
}

const json::RecordTable& StockoutRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"StockoutRow", {
      field<&StockoutRow::nm_id>("nm_id"),
      field<&StockoutRow::office_name>("office_name"),
      field<&StockoutRow::stock_count>("stock_count"),
      field<&StockoutRow::orders_count>("orders_count"),
      field<&StockoutRow::avg_orders_per_day>("avg_orders_per_day"),
      field<&StockoutRow::days_left>("days_left"),
      field<&StockoutRow::severity>("severity"),
  }};
  return table;
}

const json::RecordTable& StockoutEvalResult::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"StockoutEvalResult", {
      field<&StockoutEvalResult::burn_rates_total>("burn_rates_total"),
      field<&StockoutEvalResult::notifications_created>("notifications_created"),
      field<&StockoutEvalResult::notifications_critical_created>("notifications_critical_created"),
      field<&StockoutEvalResult::burn_rates>("burn_rates"),
      field<&StockoutEvalResult::warnings>("warnings"),
  }};
  return table;
}

namespace {

constexpr std::uint32_t window_days = 14;
// Over 14 days a single order gives a pace of 0.07 and falls below this floor; two orders give
// 0.14 and pass.
constexpr double minimum_pace = 0.1;
constexpr double alert_below_days = 7.0;
constexpr double critical_below_days = 3.0;
constexpr std::int64_t application_seller = 1;

struct SkuWarehouseHash {
  // The standard library has no hash for a pair, so the two hashes are combined here. The key only
  // views the warehouse name, so that text must outlive the map.
  std::size_t operator()(const std::pair<std::int64_t, std::string_view>& key) const {
    return std::hash<std::int64_t>{}(key.first) * 31 + std::hash<std::string_view>{}(key.second);
  }
};

// Whether `a` comes before `b`: critical first, then fewer days (NaN counting as equal), then by
// nm_id and office name.
bool comes_before(const StockoutRow& a, const StockoutRow& b) {
  // Relies on critical being declared before warning in the enum.
  if (a.severity != b.severity) return a.severity < b.severity;
  if (a.days_left < b.days_left) return true;
  if (b.days_left < a.days_left) return false;
  return std::tie(a.nm_id, a.office_name) < std::tie(b.nm_id, b.office_name);
}

}  // namespace

std::vector<StockoutRow> evaluate_stockouts(std::span<const analytics::SkuOfficeUnitsRow> stock,
                                            std::span<const ShippedOrder> orders, std::uint32_t window) {
  std::vector<StockoutRow> rows;
  // A window of 0 would make the pace below a division by zero.
  if (window == 0) return rows;
  std::unordered_map<std::pair<std::int64_t, std::string_view>, std::uint32_t, SkuWarehouseHash> shipped;
  for (const ShippedOrder& order : orders) {
    // Orders come split by day and route, so the rows of one pair are summed: 3 and 4 become 7.
    // Orders without a warehouse name cannot be tied to a stock cell and are left out.
    if (!order.warehouse.empty()) shipped[{order.nm_id, order.warehouse}] += order.orders;
  }
  for (const analytics::SkuOfficeUnitsRow& cell : stock) {
    if (cell.units == 0) continue;
    const auto found = shipped.find({cell.nm_id, cell.office_name});
    // A pair without orders gets a pace of 0 and drops out at the minimum pace, which also keeps
    // the division for the days away from zero.
    const std::uint32_t orders_count = found == shipped.end() ? 0 : found->second;
    const double pace = static_cast<double>(orders_count) / static_cast<double>(window);
    if (pace < minimum_pace) continue;
    // With 28 orders in 14 days the pace is 2: 5 units last 2.5 days (critical), 6 last 3.0 (a
    // warning, as both limits are strict) and 14 last 7.0 (not reported).
    const double days = static_cast<double>(cell.units) / pace;
    if (!(days < alert_below_days)) continue;
    // Severity is judged on the exact days while the row stores rounded ones. 140 units against
    // 654 orders in 14 days last 2.997 days, which is critical although days_left reads 3.0.
    rows.push_back({cell.nm_id, cell.office_name, cell.units, orders_count, round_to(pace, 2), round_to(days, 2),
                    days < critical_below_days ? StockoutSeverity::critical : StockoutSeverity::warning});
  }
  std::ranges::stable_sort(rows, comes_before);
  return rows;
}

namespace {

// The days left are already a two-decimal figure; its one-decimal text rounds that figure's halves
// up (2.25 reads "2,3"), where formatting the binary value would send some of them to even.
std::string one_decimal_half_up(double two_decimal_figure) {
  // Going through whole hundredths removes the binary error: 1.15 * 100 is slightly under 115, and
  // llround restores it. Then (115 + 5) / 10 gives 12, printed as "1,2".
  const long long hundredths = std::llround(two_decimal_figure * 100);
  const long long tenths = (hundredths + (hundredths < 0 ? -5 : 5)) / 10;
  // The sign is printed apart because -5 tenths divided by 10 is 0, which would lose the minus of
  // "-0,5".
  return fmt::format("{}{},{}", tenths < 0 ? "-" : "", std::llabs(tenths) / 10, std::llabs(tenths) % 10);
}

}  // namespace

db::NewNotification build_stockout_notification(const StockoutRow& row, std::int64_t seller_id,
                                                std::string_view created_at, std::string_view day) {
  const bool critical = row.severity == StockoutSeverity::critical;
  db::NewNotification made;
  made.type = critical ? "stockout_critical" : "stockout_warning";
  made.severity = critical ? "critical" : "warning";
  made.source_table = "office_stocks";
  made.source_id = fmt::format("{}|{}|{}", row.nm_id, row.office_name, day);
  made.title = fmt::format("{} Стокаут SKU {} на «{}» — {} д остатка", critical ? "🚨" : "⚠️", row.nm_id,
                           row.office_name, one_decimal_half_up(row.days_left));
  // The text for people takes a decimal comma; the metadata below writes the same figures
  // unquoted, as JSON numbers.
  made.body = fmt::format(
      "{} — {} шт. на складе при темпе {} заказ/день. Рассмотрите докатку или переброску с другого склада.",
      critical ? "критично" : "предупреждение", row.stock_count, text::decimal_comma(row.avg_orders_per_day, 2));
  made.action_url = "/logistics";
  // The office name as a whole JSON string, so that any name gives metadata that reads back.
  made.metadata_json = fmt::format(
      R"({{"nm_id":{},"office_name":{},"stock_count":{},"orders_count":{},"avg_orders_per_day":{},"days_left":{}}})",
      row.nm_id, json::write(row.office_name).value_or("\"\""), row.stock_count, row.orders_count,
      json::format_float_plain(row.avg_orders_per_day), json::format_float_plain(row.days_left));
  made.created_at = created_at;
  made.seller_id = seller_id;
  return made;
}

std::expected<StockoutEvalResult, std::string> evaluate_stockouts_now(app::AppState& state,
                                                                      const webview::AppHandle& app) {
  db::Database& database = *state.db;
  // One reading of the clock serves both the window and created_at, so the two cannot fall on
  // different sides of midnight.
  const time::Now now = time::active_clock().now();
  auto stock =
      db::with_error_text(analytics::sum_stock_by_sku_and_office(database), "Ошибка чтения остатков по складам: ");
  if (!stock) return std::unexpected(std::move(stock.error()));
  StockoutEvalResult result;
  // No stock rows is a success with a warning, not an error; the orders are not read and no
  // notification is made.
  if (stock->empty()) {
    result.warnings.emplace_back(
        "Нет данных в stocks_sizes_offices. Запустите «🔄 Обновить остатки по складам» во вкладке «Карта» или «План "
        "поставки».");
    return result;
  }
  const auto period = logistics_period(window_days, "window", now);
  if (!period) return std::unexpected(period.error());
  auto routes = db::with_error_text(analytics::list_order_routes(database, period->from, period->to),
                                    "Ошибка чтения orders_geo: ");
  if (!routes) return std::unexpected(std::move(routes.error()));
  std::vector<ShippedOrder> orders;
  orders.reserve(routes->rows.size());
  // Each ShippedOrder only views its warehouse name, so routes has to stay alive until the
  // forecast is done.
  for (const analytics::OrderRouteRow& route : routes->rows) orders.push_back({route.warehouse, route.nm_id, route.orders});

  result.burn_rates = evaluate_stockouts(*stock, orders, window_days);
  result.burn_rates_total = result.burn_rates.size();
  const std::string created_at = time::format_rfc3339_utc_offset(now.utc);
  std::vector<db::NewNotification> notifications;
  for (const StockoutRow& row : result.burn_rates) {
    // The last day of the window becomes the day in the source id.
    notifications.push_back(build_stockout_notification(row, application_seller, created_at, period->to));
  }
  const StoredAlerts stored = store_logistics_alerts(database, app, notifications, "stockout", "stockout_eval");
  // These count what was newly stored, so they can be lower than burn_rates_total, for instance
  // when the command runs twice in a day.
  result.notifications_created = stored.created;
  result.notifications_critical_created = stored.critical_created;
  if (result.burn_rates.empty()) {
    result.warnings.push_back(fmt::format(
        "{} (SKU × склад) {} проанализировано, но ни одного критичного — все склады в пределах безопасных {} {} "
        "остатка.",
        stock->size(), text::plural_ru(static_cast<std::int64_t>(stock->size()), "пара", "пары", "пар"),
        static_cast<int>(alert_below_days), text::plural_ru(static_cast<int>(alert_below_days), "дня", "дней", "дней")));
  }
  return result;
}

}  // namespace quillon::logistics

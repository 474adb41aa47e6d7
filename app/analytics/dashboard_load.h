#pragma once
// The dashboard's load (`load_dashboard_data`): the metric rows of a period, of every product or of
// one, the product picker's list and the first and last day of the whole table. It only reads; each
// read takes the database lock for itself. The first failing read answers its text and no log line.
//
// No answer is built past a bound: the period's rows are counted first (no further than the bound),
// and a period of more rows answers too_many_rows_text without reading them. The rows are read in
// pages, each under the lock for itself; a stop of the application (AppState::app_stop) ends the
// load between pages with stopped_text.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics/store/normalized_metrics.h"
#include "app/db/database.h"
#include "app/state/app_state.h"
#include "core/time/cancel_flag.h"
#include "platform/webview/app_handle.h"

namespace quillon::analytics {

// About a week of a seller of 1,000 products: its answer stays near 100 MB resident with its JSON.
inline constexpr std::size_t dashboard_rows_bound = 250'000;
inline constexpr std::size_t dashboard_rows_page = 20'000;

// "За выбранный период больше 250 000 строк метрик — выберите период короче."
std::string too_many_rows_text(std::size_t bound);
inline constexpr std::string_view stopped_text = "Загрузка данных дашборда прервана: приложение закрывается";

// An absent `date_from` / `date_to` is the table's first / last day; a given one is used as it is,
// "" included. `sku_id` 0 selects the account-level rows.
std::expected<DashboardData, std::string> load_dashboard_data(std::optional<std::string> date_from,
                                                              std::optional<std::string> date_to,
                                                              std::optional<std::int64_t> sku_id, app::AppState& state,
                                                              const webview::AppHandle& app);

// The period's rows as the load reads them, with its bound, its pages and its stop given.
struct RowsLimits {
  std::size_t bound = dashboard_rows_bound;
  std::size_t page = dashboard_rows_page;
};
std::expected<std::vector<NormalizedMetricRow>, std::string> load_dashboard_rows(db::Database& database,
                                                                                 std::string_view date_from,
                                                                                 std::string_view date_to,
                                                                                 std::optional<std::int64_t> sku_id,
                                                                                 const RowsLimits& limits,
                                                                                 const time::CancelFlag& stop);

}  // namespace quillon::analytics

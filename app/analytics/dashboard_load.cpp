#include "app/analytics/dashboard_load.h"

#include <fmt/format.h>

#include "app/db/database.h"
#include "app/events/log_lines.h"
#include "core/text/plural_ru.h"

namespace quillon::analytics {

std::expected<DashboardData, std::string> load_dashboard_data(std::optional<std::string> date_from,
                                                              std::optional<std::string> date_to,
                                                              std::optional<std::int64_t> sku_id, app::AppState& state,
                                                              const webview::AppHandle& app) {
  app::emit_log_info(app, "Загрузка данных дашборда из SQLite...");
  // A state without a vault (start-up failed) has no database to read.
  if (!state.db) return std::unexpected(std::string("Ошибка чтения диапазона дат: база данных не открыта"));
  db::Database& database = *state.db;
  auto range = get_metrics_date_range(database);
  if (!range) return std::unexpected("Ошибка чтения диапазона дат: " + range.error().message);
  const std::string from = date_from.value_or(range->min);
  const std::string to = date_to.value_or(range->max);
  auto metrics = list_normalized_metrics(database, from, to, sku_id);
  if (!metrics) return std::unexpected("Ошибка чтения метрик: " + metrics.error().message);
  auto skus = list_dashboard_skus(database);
  if (!skus) return std::unexpected("Ошибка чтения SKU: " + skus.error().message);
  app::emit_log_success(app, fmt::format("Загружено {}, {} SKU", text::count_ru(metrics->size(), {"метрика", "метрики", "метрик"}), skus->size()));
  return DashboardData{std::move(*metrics), std::move(*skus), std::move(*range)};
}

}  // namespace quillon::analytics

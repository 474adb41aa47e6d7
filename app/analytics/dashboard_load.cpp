/*
 * Loads the dashboard in a fixed order: the table's date range, the period's metric rows, then the
 * product list, and moves all three into one answer. The range comes first because it supplies
 * whichever end of the period the caller left out. The rows are counted before they are fetched,
 * then gathered page by page, each page starting after the key of the last row held. Other work
 * can take the database between pages, so the bound is tested again as rows arrive.
 */
#include "app/analytics/dashboard_load.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "app/db/database.h"
#include "app/events/log_lines.h"
#include "core/text/plural_ru.h"

namespace quillon::analytics {
namespace {

// 250000 as "250 000".
std::string grouped(std::size_t number) {
  // Spaces go in from the right, so an insertion never shifts a position still to be visited:
  // 1234567 becomes "1234 567" at 4, then "1 234 567" at 1. The index is signed because it starts
  // below zero for one or two digits, and stopping at 0 keeps 250000 from getting a leading space.
  std::string digits = std::to_string(number);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), " ");
  }
  return digits;
}

}  // namespace

std::string too_many_rows_text(std::size_t bound) {
  return fmt::format("За выбранный период больше {} строк метрик — выберите период короче.", grouped(bound));
}

std::expected<std::vector<NormalizedMetricRow>, std::string> load_dashboard_rows(db::Database& database,
                                                                                 std::string_view date_from,
                                                                                 std::string_view date_to,
                                                                                 std::optional<std::int64_t> sku_id,
                                                                                 const RowsLimits& limits,
                                                                                 const time::CancelFlag& stop) {
  const auto failed = [](const sqlite::Error& error) { return "Ошибка чтения метрик: " + error.message; };
  auto counted = database.with_connection([&](sqlite::Connection& connection) {
    // One more than the bound is enough to tell a period that just fits from one that is too long:
    // with a bound of 250000 a count of 250000 passes and 250001 is refused, however many more
    // rows there are.
    return count_normalized_metrics_up_to(connection, date_from, date_to, sku_id, limits.bound + 1);
  });
  if (!counted) return std::unexpected(failed(counted.error()));
  if (*counted > limits.bound) return std::unexpected(too_many_rows_text(limits.bound));
  std::vector<NormalizedMetricRow> rows;
  rows.reserve(*counted);
  // Empty for the first page, which therefore starts at the beginning of the period.
  std::optional<MetricRowKey> after;
  for (;;) {
    if (stop.is_set()) return std::unexpected(std::string(stopped_text));
    auto page = database.with_connection([&](sqlite::Connection& connection) {
      return list_normalized_metrics_page(connection, date_from, date_to, sku_id, after, limits.page);
    });
    if (!page) return std::unexpected(failed(page.error()));
    // Rows written since the count may take the period past the bound.
    if (rows.size() + page->size() > limits.bound) return std::unexpected(too_many_rows_text(limits.bound));
    std::ranges::move(*page, std::back_inserter(rows));
    // A page that is not full is the last one. When the rows fill their pages exactly, one more
    // read is needed: 40000 rows in pages of 20000 end with a third, empty page. limits.page must
    // be at least 1, since a size of 0 could never give a short page.
    if (page->size() < limits.page) return rows;
    const NormalizedMetricRow& last = rows.back();
    // The next page resumes from this key and not from a row offset, so rows written earlier in
    // the order between two reads do not shift it. All three fields are needed, because many rows
    // can share a date and a product.
    after = MetricRowKey{last.date, last.product_id, last.metric};
  }
}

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
  // The empty braces take the default limits, so a period at the full bound of 250000 rows is read
  // as twelve full pages and one of 10000.
  auto metrics = load_dashboard_rows(database, from, to, sku_id, {}, *state.app_stop);
  if (!metrics) return std::unexpected(std::move(metrics.error()));
  auto skus = list_dashboard_skus(database);
  if (!skus) return std::unexpected("Ошибка чтения SKU: " + skus.error().message);
  // The counts must be logged before the return below, which moves both lists out.
  app::emit_log_success(app, fmt::format("Загружено {}, {} SKU", text::count_ru(metrics->size(), {"метрика", "метрики", "метрик"}), skus->size()));
  return DashboardData{std::move(*metrics), std::move(*skus), std::move(*range)};
}

}  // namespace quillon::analytics

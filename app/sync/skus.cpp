/*
 * Fetches one day's stocks report and stores the products found in it as known articles. Control
 * runs straight down: permission to write, connection, token, adapter, fetch, mapping, upsert. A
 * failure at one of these steps returns its text at once, and up to the upsert nothing has been
 * written to the table.
 */
#include "app/sync/skus.h"

#include <chrono>

#include "app/analytics/store/stock_tables.h"
#include "app/db/database.h"
#include "app/events/log_lines.h"
#include "app/raw/raw_to_db_mapper.h"
#include "app/state/cabinet_write_guard.h"
#include "app/sync/run_guard.h"
#include "app/sync/texts.h"
#include "app/sync_contract/left_out.h"
#include "app/token/token.h"
#include "app/wb_client.h"
#include "core/text/plural_ru.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"
#include "core/time/pattern.h"
#include "market/errors/marketplace_error.h"
#include "market/wb/stocks/stock_products_fetch.h"

namespace quillon::sync {

std::expected<std::uint64_t, std::string> refresh_skus(app::AppState& state, const webview::AppHandle& app) {
  namespace texts = app::sync_texts;
  // Lives until the function returns, so the write permission also covers the slow fetch, not just
  // the upsert.
  const auto writing = app::CabinetWriteGuard::begin(state);
  if (!writing) return std::unexpected(writing.error());
  app::emit_log_info(app, "Загрузка списка артикулов из Wildberries...");
  const bool connected =
      state.app_status.with([](const app::AppStatus& status) { return status.wildberries_connected; });
  if (!connected) return std::unexpected(std::string{wildberries_not_connected_text});
  auto token = app::load_wb_token(app);
  if (!token) return std::unexpected(token.error());
  auto adapter = create_wb_adapter(state.app_stop.get());
  if (!adapter) return std::unexpected(adapter.error());
  // The day is counted in UTC, whatever the local date: at 2024-05-14 01:00 UTC it is 2024-05-13.
  // It serves as both ends of the period, so the report spans a single day.
  const std::string yesterday =
      time::format_day(time::day_of(time::active_clock().now().utc) - std::chrono::days{1});
  app::emit_log_info(app, "Запрос списка товаров из API...");
  const auto products = market::fetch_stock_products_all(*adapter, *token, yesterday, yesterday, "wb");
  if (!products) return std::unexpected("Ошибка загрузки товаров: " + market::display_text(products.error()));
  app::emit_log_success(app, texts::format("Получено {} из API", text::count_ru(products->size(), texts::products)));
  const std::string updated_at = time::format_pattern(time::active_clock().now().utc, time::date_time_form);
  const auto mapped = raw::map_known_sku_rows(*products, updated_at);
  // These records were read but have no key to be stored under. The ones below could not be read
  // at all, so the two warnings count different records.
  if (mapped.left_out_without_key > 0) {
    app::emit_log_warning(app, texts::format(texts::stocks_without_key.text, yesterday,
                                             text::count_ru(mapped.left_out_without_key, texts::stocks_without_key.noun)));
  }
  app::LeftOutRecords left_out;
  left_out.add(texts::unreadable_stocks, products->left_out);
  for (const std::string& line : left_out.lines()) app::emit_log_warning(app, line);
  const auto written = analytics::upsert_known_sku(*state.db, mapped.rows);
  if (!written) return std::unexpected("Ошибка сохранения артикулов: " + written.error().message);
  app::emit_log_success(app, texts::format("Сохранено {} в базу данных", text::count_ru(*written, texts::articles)));
  // This is the count the upsert reports, which can differ from the number of products received.
  return *written;
}

}  // namespace quillon::sync

#include "app/analytics/commands/clear_database.h"

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/sums_build.h"
#include "app/db/data_resets.h"
#include "app/db/raw_and_cursor_reset.h"
#include "app/db/storage_errors.h"
#include "app/state/cabinet_rewrite_guard.h"
#include "core/text/plural_ru.h"

namespace quillon::analytics {

namespace {

std::expected<std::string, std::string> clear_period(const std::string& date_from, const std::string& date_to,
                                                     db::Database& database) {
  if (auto deleted = db::delete_data_between(database, date_from, date_to, rebuild_sums_of_span); !deleted) {
    return std::unexpected(std::string(db::sql_error_prefix) + deleted.error());
  }
  return fmt::format("Данные за период {} — {} удалены", date_from, date_to);
}

std::expected<std::string, std::string> clear_everything(app::AppState& state) {
  if (auto cleared = db::clear_marketplace_data(*state.db); !cleared) {
    return std::unexpected(db::prefixed_error("Ошибка очистки таблиц: ", cleared.error()));
  }
  auto reset = db::reset_raw_store_and_cursors(*state.db, state.vault_root);
  if (!reset) return std::unexpected(reset.error());
  return everything_cleared_text(*reset);
}

}  // namespace

std::string everything_cleared_text(const db::RawAndCursorReset& reset) {
  return fmt::format("Все данные удалены (raw_layer: {}, {}; cursors сброшено: {})",
                     text::count_ru(reset.raw.files, {"файл", "файла", "файлов"}),
                     text::count_ru(reset.raw.bytes_freed, {"байт", "байта", "байт"}), reset.cursors);
}

std::expected<std::string, std::string> clear_database(std::optional<std::string> date_from,
                                                       std::optional<std::string> date_to, app::AppState& state) {
  const bool period = date_from && date_to;
  const auto hold =
      app::CabinetRewriteGuard::begin(state, period ? app::CabinetRewrite::clear_period : app::CabinetRewrite::clear_all);
  if (!hold) return std::unexpected(hold.error());
  if (period) return clear_period(*date_from, *date_to, *state.db);
  return clear_everything(state);
}

}  // namespace quillon::analytics

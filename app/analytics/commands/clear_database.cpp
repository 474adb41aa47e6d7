/*
 * Deletes marketplace data, either of a span of days or all of it, and answers with a message for
 * the user. The entry point chooses the form, takes the rewrite guard and holds it over the whole
 * work. The full clearing runs in three stages, each reported to the pages before or while it
 * runs, and stops at the first that fails.
 */
#include "app/analytics/commands/clear_database.h"

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/sums_build.h"
#include "app/db/compaction.h"
#include "app/db/data_resets.h"
#include "app/db/marketplace_clearing.h"
#include "app/db/raw_and_cursor_reset.h"
#include "app/db/storage_errors.h"
#include "app/events/emit_event.h"
#include "app/state/cabinet_rewrite_guard.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/text/plural_ru.h"

namespace quillon::analytics {

namespace {

std::expected<std::string, std::string> clear_period(const std::string& date_from, const std::string& date_to,
                                                     db::Database& database) {
  // The rebuilding of the sums is handed to the deletion, so that the stored sums of the span
  // follow the rows taken away.
  if (auto deleted = db::delete_data_between(database, date_from, date_to, rebuild_sums_of_span); !deleted) {
    return std::unexpected(std::string(db::sql_error_prefix) + deleted.error());
  }
  return fmt::format("Данные за период {} — {} удалены", date_from, date_to);
}

void tell(const webview::AppHandle& app, const ClearingProgress& progress) {
  // A refused emit changes nothing of the clearing.
  if (const auto payload = json::write(progress)) (void)app::emit_event(app, "clear_database_progress", *payload);
}

std::expected<std::string, std::string> clear_everything(app::AppState& state, const webview::AppHandle& app) {
  // Called back by the table clearing as it proceeds; it only turns a step into the event's
  // payload. The two later stages send the stage name alone, with an empty table and zero counts.
  const auto tables = [&](const db::ClearingStep& step) {
    tell(app, {.stage = "tables", .table = std::string(step.table), .table_number = step.table_number,
               .tables = step.tables, .rows_deleted = step.rows_deleted});
  };
  if (auto cleared = db::clear_marketplace_data(*state.db, tables); !cleared) {
    return std::unexpected(db::prefixed_error("Ошибка очистки таблиц: ", cleared.error()));
  }
  tell(app, {.stage = "raw"});
  auto reset = db::reset_raw_store_and_cursors(*state.db, state.vault_root);
  if (!reset) return std::unexpected(reset.error());
  tell(app, {.stage = "compaction"});
  // Comes last because SQLite keeps the pages of deleted rows inside the file until it is
  // compacted; run earlier, it would miss what the later steps free.
  if (auto compacted = db::compact_database(*state.db); !compacted) {
    return std::unexpected(db::prefixed_error("Ошибка очистки таблиц: ", compacted.error()));
  }
  return everything_cleared_text(*reset);
}

}  // namespace

const json::RecordTable& ClearingProgress::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"ClearingProgress", {
      field<&ClearingProgress::stage>("stage"),
      field<&ClearingProgress::table>("table"),
      field<&ClearingProgress::table_number>("table_number"),
      field<&ClearingProgress::tables>("tables"),
      field<&ClearingProgress::rows_deleted>("rows_deleted"),
  }};
  return table;
}

std::string everything_cleared_text(const db::RawAndCursorReset& reset) {
  return fmt::format("Все данные удалены (raw_layer: {}, {}; cursors сброшено: {})",
                     text::count_ru(reset.raw.files, {"файл", "файла", "файлов"}),
                     text::count_ru(reset.raw.bytes_freed, {"байт", "байта", "байт"}), reset.cursors);
}

std::expected<std::string, std::string> clear_database(std::optional<std::string> date_from,
                                                       std::optional<std::string> date_to, app::AppState& state,
                                                       const webview::AppHandle& app) {
  // Both dates are needed for the period form. A single date does not narrow anything: a from
  // without a to clears everything.
  const bool period = date_from && date_to;
  // Kept in a named variable so that the guard lasts until the clearing returns; as a temporary it
  // would be released before the first deletion.
  const auto hold =
      app::CabinetRewriteGuard::begin(state, period ? app::CabinetRewrite::clear_period : app::CabinetRewrite::clear_all);
  if (!hold) return std::unexpected(hold.error());
  if (period) return clear_period(*date_from, *date_to, *state.db);
  return clear_everything(state, app);
}

}  // namespace quillon::analytics

#pragma once
// Clearing the marketplace data (`clear_database`) so that it can be fetched again, in two forms:
// - with both dates (an empty text counts as given): the rows of those days, both included, in the
//   dated marketplace tables and the plans, and the span cut out of the logged runs; everything
//   else stays. Dates that are not "%Y-%m-%d" days, or a from after the to, delete nothing;
// - with either date absent or null: every table a synchronisation writes (plans and the log
//   included) a few thousand rows a step, releasing the database between the steps
//   (app/db/marketplace_clearing.h), then the raw store and the cursors, then the file compacted
//   and its write-ahead log truncated (app/db/compaction.h); each step is told to the pages as the
//   event `clear_database_progress`. Constants, product attributes, chart events, the ledger,
//   notifications and the profile stay. Each step that succeeded stays done when a later one
//   fails.
// Either form holds the guard of the steps that rewrite the cabinet's rows
// (app/state/cabinet_rewrite_guard.h): refused, deleting nothing, while a synchronisation, another
// such step or a run that writes the cabinet's rows goes on.
// The answer is the message for the user, or the failure's text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app/db/raw_and_cursor_reset.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"
#include "platform/webview/app_handle.h"

namespace quillon::analytics {

// The answer of a clearing of everything: "Все данные удалены (raw_layer: 2 файла, 1 байт;
// cursors сброшено: 6)", each count with its noun in the form it asks.
std::string everything_cleared_text(const db::RawAndCursorReset& reset);

// The payload of `clear_database_progress`: the stage under way ("tables", then "raw", then
// "compaction"), and in the first the table being emptied (its place from 1 among `tables`) with
// its rows deleted so far.
struct ClearingProgress {
  std::string stage;
  std::string table;
  std::int64_t table_number = 0;
  std::int64_t tables = 0;
  std::int64_t rows_deleted = 0;

  static const json::RecordTable& json_table();
};

std::expected<std::string, std::string> clear_database(std::optional<std::string> date_from,
                                                       std::optional<std::string> date_to, app::AppState& state,
                                                       const webview::AppHandle& app);

}  // namespace quillon::analytics

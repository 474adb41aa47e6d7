#pragma once
// Clearing the marketplace data (`clear_database`) so that it can be fetched again, in two forms:
// - with both dates (an empty text counts as given): the rows of those days, both included, in the
//   dated marketplace tables and the plans, and the span cut out of the logged runs; everything
//   else stays. Dates that are not "%Y-%m-%d" days, or a from after the to, delete nothing;
// - with either date absent or null: every table a synchronisation writes (plans and the log
//   included), then the raw store and the cursors. Constants, product attributes, chart events, the
//   ledger, notifications and the profile stay. Each step that succeeded stays done when a later
//   one fails.
// Either form holds the guard of the steps that rewrite the cabinet's rows
// (app/state/cabinet_rewrite_guard.h): refused, deleting nothing, while a synchronisation, another
// such step or a run that writes the cabinet's rows goes on.
// The answer is the message for the user, or the failure's text.

#include <expected>
#include <optional>
#include <string>

#include "app/db/raw_and_cursor_reset.h"
#include "app/state/app_state.h"

namespace quillon::analytics {

// The answer of a clearing of everything: "Все данные удалены (raw_layer: 2 файла, 1 байт;
// cursors сброшено: 6)", each count with its noun in the form it asks.
std::string everything_cleared_text(const db::RawAndCursorReset& reset);

std::expected<std::string, std::string> clear_database(std::optional<std::string> date_from,
                                                       std::optional<std::string> date_to, app::AppState& state);

}  // namespace quillon::analytics

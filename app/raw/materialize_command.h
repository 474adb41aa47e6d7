#pragma once
// The command `materialize_from_raw`: rebuilds the requested classes (all eleven when the list is
// absent or empty) of the seller (1 when absent) from the raw store on the shared Database, sending
// each step's progress as the event `materialize_progress`. It holds the guard of the steps that
// rewrite the cabinet's rows (app/state/cabinet_rewrite_guard.h) and is refused, touching nothing,
// while a synchronisation, another such step or a run that writes the cabinet's rows goes on; once
// it runs it always answers the report, and every failure is inside it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/raw/materialize_records.h"
#include "app/raw/table_class.h"
#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::raw {

// Sends the event; a refused send is ignored.
void emit_materialize_progress(const webview::AppHandle& app, const MaterializeProgress& progress);

std::expected<MaterializeReport, std::string> materialize_from_raw(std::optional<std::vector<TableClass>> classes,
                                       std::optional<std::int64_t> seller_id, app::AppState& state,
                                       const webview::AppHandle& app);

}  // namespace quillon::raw

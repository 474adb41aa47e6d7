#pragma once
// The command `materialize_from_raw`: rebuilds the requested classes (all eleven when the list is
// absent or empty) of the seller (1 when absent) from the raw store on the shared Database, sending
// each step's progress as the event `materialize_progress`. Once its arguments have read it always
// answers the report; every failure is inside it.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/raw/materialize_records.h"
#include "app/raw/table_class.h"
#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::raw {

// Sends the event; a refused send is ignored.
void emit_materialize_progress(const webview::AppHandle& app, const MaterializeProgress& progress);

MaterializeReport materialize_from_raw(std::optional<std::vector<TableClass>> classes,
                                       std::optional<std::int64_t> seller_id, app::AppState& state,
                                       const webview::AppHandle& app);

}  // namespace quillon::raw

#include "app/raw/materialize_command.h"

#include "app/events/emit_event.h"
#include "app/raw/materialize.h"
#include "core/json/json.h"

namespace quillon::app {

void emit_materialize_progress(const webview::AppHandle& app, const MaterializeProgress& progress) {
  const auto payload = json::write(progress);
  if (payload) (void)emit_event(app, "materialize_progress", *payload);
}

MaterializeReport materialize_from_raw(std::optional<std::vector<TableClass>> classes,
                                       std::optional<std::int64_t> seller_id, AppState& state,
                                       const webview::AppHandle& app) {
  const std::vector<TableClass> requested = classes && !classes->empty()
                                                ? std::move(*classes)
                                                : std::vector<TableClass>(all_table_classes().begin(),
                                                                          all_table_classes().end());
  return run_materialization(*state.db, state.vault_root, requested, seller_id.value_or(1),
                             [&](const MaterializeProgress& progress) { emit_materialize_progress(app, progress); });
}

}  // namespace quillon::app

/*
 * Finds the managed AppState through the application handle and turns its absence into an error
 * naming the command.
 */
#include "app/dispatch/state_lookup.h"

#include <fmt/format.h>

namespace quillon::app {

std::expected<std::shared_ptr<AppState>, std::string> lookup_app_state(const webview::AppHandle& app,
                                                                       std::string_view command) {
  // A handle without a registry ends in the same error as an unregistered state.
  if (auto state = app.states ? app.states->find<AppState>() : nullptr) return state;
  return std::unexpected(fmt::format(
      "state not managed for field `state` on command `{}`. You must call `.manage()` before using this command",
      command));
}

}  // namespace quillon::app

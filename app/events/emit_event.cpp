/*
 * Passes a named event to the handle's sink, and answers with an error when the handle has none.
 */
#include "app/events/emit_event.h"

namespace quillon::app {

std::expected<void, std::string> emit_event(const webview::AppHandle& app, std::string_view name,
                                            std::string_view payload_json) {
  if (!app.events) return std::unexpected(std::string("no event sink"));
  return app.events->emit(name, payload_json);
}

}  // namespace quillon::app

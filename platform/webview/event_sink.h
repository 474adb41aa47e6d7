#pragma once
// The seam through which native code sends named events to the page: the shell's event stream
// (platform/webview/event_hub.h) is one, a test's recording sink another.

#include <expected>
#include <string>
#include <string_view>

namespace quillon::webview {

// Where native code sends named events for the page.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // Sends one event to every listener of the application: its name and its payload as JSON text.
  // Fails with a text when the shell refuses the name; a listener that cannot take the event
  // misses it, which is no failure.
  virtual std::expected<void, std::string> emit(std::string_view name, std::string_view payload_json) = 0;
};

}  // namespace quillon::webview

#pragma once
// An event sink that keeps every event it is given, or refuses them all once told to.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/webview/event_sink.h"

namespace quillon::app::testing {

struct RecordedEvent {
  std::string name;
  std::string payload;

  bool operator==(const RecordedEvent&) const = default;
};

class RecordingEventSink final : public webview::EventSink {
 public:
  std::expected<void, std::string> emit(std::string_view name, std::string_view payload_json) override;

  std::vector<RecordedEvent> events() const;
  // Every later emit fails with `reason` and is not kept.
  void refuse_all(std::string reason);

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
  std::optional<std::string> refusal_;
};

}  // namespace quillon::app::testing

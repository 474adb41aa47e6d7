#pragma once
// An event sink that keeps every event it is given, or refuses them all once told to, and lets a
// test wait for the events a background task sends.

#include <chrono>
#include <condition_variable>
#include <functional>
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
  // Waits until `done` holds for the events kept so far; false when `limit` passed first, which
  // only guards against a hang.
  bool wait_until(const std::function<bool(const std::vector<RecordedEvent>&)>& done,
                  std::chrono::seconds limit = std::chrono::seconds(120));
  // Every later emit fails with `reason` and is not kept.
  void refuse_all(std::string reason);

 private:
  mutable std::mutex mutex_;
  std::condition_variable kept_;
  std::vector<RecordedEvent> events_;
  std::optional<std::string> refusal_;
};

}  // namespace quillon::app::testing

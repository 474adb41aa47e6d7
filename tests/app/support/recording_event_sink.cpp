/*
 * Appends events under a mutex and wakes waiters after each one kept, so a test thread can wait
 * for what a background thread emits.
 */
#include "tests/app/support/recording_event_sink.h"

namespace quillon::app::testing {

std::expected<void, std::string> RecordingEventSink::emit(std::string_view name, std::string_view payload_json) {
  {
    std::lock_guard lock(mutex_);
    if (refusal_) return std::unexpected(*refusal_);
    events_.push_back({std::string(name), std::string(payload_json)});
  }
  kept_.notify_all();
  return {};
}

std::vector<RecordedEvent> RecordingEventSink::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

bool RecordingEventSink::wait_until(const std::function<bool(const std::vector<RecordedEvent>&)>& done,
                                    std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  // `done` runs with `mutex_` held, so it must look at the vector it is given; calling `events()`
  // from it would lock the mutex twice.
  return kept_.wait_for(lock, limit, [&] { return done(events_); });
}

void RecordingEventSink::refuse_all(std::string reason) {
  std::lock_guard lock(mutex_);
  refusal_ = std::move(reason);
}

}  // namespace quillon::app::testing

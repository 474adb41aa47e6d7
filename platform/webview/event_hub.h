#pragma once
// The page's event streams: every emitted event goes to every open stream, and the replies of
// asynchronous calls go to the streams of the page that made the call.
//
// A page names itself (a random id of its own) when it opens its stream and when it calls. Each
// event carries an id; a reply stays held for its page until the page confirms an id at or past
// it (the stream's Last-Event-ID on a reconnect, or the `seen` of a later call), so a reply sent
// while the page's stream is down, or before it was first opened, still reaches it. Held replies
// are dropped after `reply_hold`, beyond `max_held_per_page` (oldest first), and once their page
// has had no open stream for `reconnect_grace`: a page that reloaded or closed never comes back
// for them (a reloaded page is a new page), while one whose connection dropped reconnects within
// a second or two. The hub drops what expired whenever it is used, and when drop_expired() is
// called (the shell does now and then, for the time nothing else goes on).

#include "platform/webview/event_sink.h"

#include "core/time/cancel_flag.h"
#include "core/time/clock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::webview {

struct EventHubOptions {
  std::chrono::nanoseconds reply_hold = std::chrono::minutes(10);
  std::size_t max_held_per_page = 256;
  std::chrono::nanoseconds reconnect_grace = std::chrono::seconds(30);
  // A stream whose reader falls this far behind is ended; its page reconnects.
  std::size_t max_queued_bytes = 16 * 1024 * 1024;
};

class EventHub;

// One open stream: the frames waiting to be written to one connection.
class EventStream {
 public:
  EventStream(EventHub& hub, std::string page) : hub_(hub), page_(std::move(page)) {}

  // Waits until frames are waiting or `heartbeat` has passed quietly (through the core's clock).
  // The frames to write, empty when a heartbeat is due, or nothing once the stream was ended.
  std::optional<std::string> next(std::chrono::nanoseconds heartbeat);
  // The connection ended (a failed write or the page went away).
  void close();

  const std::string& page() const { return page_; }

 private:
  friend class EventHub;
  // Callers hold the hub's mutex.
  void queue(std::string_view frame);

  EventHub& hub_;
  std::string page_;
  std::string pending_;
  bool ended_ = false;
  time::CancelFlag wake_;
};

class EventHub final : public EventSink {
 public:
  explicit EventHub(EventHubOptions options = {});

  // To every open stream; not held.
  std::expected<void, std::string> emit(std::string_view name, std::string_view payload_json) override;

  // One event for the streams of `page`, held until the page confirms it. Without a page it goes
  // to every stream and is not held.
  void send_to_page(std::string_view page, std::string_view name, std::string_view payload_json);

  // The page has seen every event up to `event_id`.
  void acknowledge(std::string_view page, std::uint64_t event_id);

  // A new stream for `page`, starting with its held events after `last_seen`.
  std::shared_ptr<EventStream> open(std::string page, std::optional<std::uint64_t> last_seen);

  // Ends every stream (the server stops); later streams end at once.
  void close_all();

  std::size_t open_streams() const;
  // Drops the held replies whose hold or grace has passed. Answers the bytes of the replies that
  // expired since the previous call, here or in the hub's other uses.
  std::size_t drop_expired();
  // Replies held for all pages together.
  std::size_t held_replies() const;

 private:
  friend class EventStream;

  struct Held {
    std::uint64_t id;
    std::string frame;
    time::MonotonicInstant since;
  };

  struct PageReplies {
    std::vector<Held> held;
    // Since when the page has had no open stream; none while it has one.
    std::optional<time::MonotonicInstant> streamless_since;
  };

  // Callers hold mutex_.
  std::string frame(std::string_view name, std::string_view payload_json);
  void deliver(const std::string& frame, std::string_view page);
  bool has_open_stream(std::string_view page) const;
  void forget_expired();
  void remove(EventStream& stream);

  EventHubOptions options_;
  mutable std::mutex mutex_;
  std::uint64_t last_id_ = 0;
  bool closed_ = false;
  std::vector<std::shared_ptr<EventStream>> streams_;
  std::map<std::string, PageReplies, std::less<>> held_;
  std::size_t expired_bytes_ = 0;
};

// Whether the shell sends an event of this name: letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name);

}  // namespace quillon::webview

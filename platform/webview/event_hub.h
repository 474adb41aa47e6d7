#pragma once
// The page's event streams: every emitted event goes to every open stream, and the replies of
// asynchronous calls go to the streams of the page that made the call.
//
// A page names itself (a random id of its own) when it opens its stream and when it calls. Each
// event carries an id. A reply is held once, for its page, until the page confirms an id at or past
// it (the stream's Last-Event-ID on a reconnect, or the `seen` of a later call); each stream of the
// page writes the held replies it has not written yet, as fast as its reader takes them. So a reply
// sent while the page's stream is down, before it was first opened, or while its reader is far
// behind, still reaches it.
//
// What a page holds is bounded by bytes: past `max_held_bytes_per_page`, the oldest replies are
// replaced by the text their sender gave for a lost one (for a call: its failure, naming the
// loss), so that every call still hears once how it went. A reply once written is dropped after
// `reply_hold` unless confirmed. A page that has had no open stream for `reconnect_grace` keeps
// only the losses of its replies, and nothing after `reply_hold`: a page that reloaded or closed
// never comes back (a reloaded page is a new page), one whose connection dropped reconnects within
// a second or two, and one the browser kept for its back button may come back later and then
// learns what it missed. The hub drops what expired whenever it is used, and when drop_expired()
// is called (the shell does now and then, for the time nothing else goes on).

#include "platform/webview/event_sink.h"

#include "core/time/cancel_flag.h"
#include "core/time/clock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon::webview {

struct EventHubOptions {
  std::chrono::nanoseconds reply_hold = std::chrono::minutes(10);
  // Well above a burst of a page's replies (300 of a dashboard read's 200 KB).
  std::size_t max_held_bytes_per_page = std::size_t{128} * 1024 * 1024;
  std::chrono::nanoseconds reconnect_grace = std::chrono::seconds(30);
  // A stream whose reader falls this far behind on the events that are not held (those emitted to
  // every stream) is ended; its page reconnects, and gets its held replies again.
  std::size_t max_queued_bytes = 16 * 1024 * 1024;
};

class EventHub;

// One open stream: the frames waiting to be written to one connection.
class EventStream {
 public:
  EventStream(EventHub& hub, std::string page) : hub_(hub), page_(std::move(page)) {}

  // Waits until frames are waiting or `heartbeat` has passed quietly (through the core's clock).
  // The frames to write (a piece of them when much waits), empty when a heartbeat is due, or
  // nothing once the stream was ended.
  std::optional<std::string> next(std::chrono::nanoseconds heartbeat);
  // The connection ended (a failed write or the page went away).
  void close();

  const std::string& page() const { return page_; }

 private:
  friend class EventHub;
  // Callers hold the hub's mutex.
  void queue(std::uint64_t id, std::string_view frame);
  std::string take();

  EventHub& hub_;
  std::string page_;
  // Written before anything else.
  std::string preamble_;
  // The events not held (emitted to every stream) waiting for the write, with their ids.
  std::deque<std::pair<std::uint64_t, std::string>> queued_;
  std::size_t queued_bytes_ = 0;
  // The last of the page's held replies this stream has written.
  std::uint64_t written_through_ = 0;
  bool ended_ = false;
  time::CancelFlag wake_;
};

class EventHub final : public EventSink {
 public:
  explicit EventHub(EventHubOptions options = {});

  // To every open stream; not held.
  std::expected<void, std::string> emit(std::string_view name, std::string_view payload_json) override;

  // One event for the streams of `page`, held until the page confirms it; `lost_payload_json` is
  // what the page gets in its place should the page's bound push it out. Without a page it goes
  // to every stream and is not held.
  void send_to_page(std::string_view page, std::string_view name, std::string_view payload_json,
                    std::string_view lost_payload_json);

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
  // Replies held for all pages together, and their bytes.
  std::size_t held_replies() const;
  std::size_t held_bytes() const;
  // The bytes of the events sent so far, to every stream or to a page.
  std::uint64_t bytes_sent() const;

 private:
  friend class EventStream;

  struct Held {
    std::uint64_t id;
    std::string frame;
    std::string lost_frame;  // empty once `frame` is the loss
    time::MonotonicInstant since;
    bool written = false;
  };

  struct PageReplies {
    std::deque<Held> held;
    std::size_t bytes = 0;
    // Since when the page has had no open stream; none while it has one.
    std::optional<time::MonotonicInstant> streamless_since;
  };

  // Callers hold mutex_.
  void confirm(std::string_view page, std::uint64_t event_id);
  std::string frame(std::uint64_t id, std::string_view name, std::string_view payload_json) const;
  void keep_within_bound(PageReplies& replies);
  void wake_streams_of(std::string_view page);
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
  std::uint64_t bytes_sent_ = 0;
};

// Whether the shell sends an event of this name: letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name);

}  // namespace quillon::webview

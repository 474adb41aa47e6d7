#include "platform/webview/event_hub.h"

#include <algorithm>
#include <utility>

namespace quillon::webview {

namespace {

// Tells the page's EventSource to come back after a second when the connection drops.
constexpr std::string_view kStreamStart = "retry: 1000\n\n";

bool is_event_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
         c == ':' || c == '_';
}

// One "data:" line per line of the payload; the reader joins them with line feeds again.
void append_data_lines(std::string& out, std::string_view payload) {
  while (true) {
    const auto end = payload.find_first_of("\r\n");
    out += "data: ";
    out += payload.substr(0, end);
    out += '\n';
    if (end == std::string_view::npos) return;
    const bool crlf = payload[end] == '\r' && end + 1 < payload.size() && payload[end + 1] == '\n';
    payload.remove_prefix(end + (crlf ? 2 : 1));
  }
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), is_event_name_char);
}

std::optional<std::string> EventStream::next(std::chrono::nanoseconds heartbeat) {
  while (true) {
    {
      std::lock_guard lock(hub_.mutex_);
      wake_.clear();
      if (ended_) return std::nullopt;
      if (!pending_.empty()) return std::exchange(pending_, {});
    }
    if (time::active_clock().pause(heartbeat, wake_) == time::PauseEnd::elapsed) {
      std::lock_guard lock(hub_.mutex_);
      if (ended_) return std::nullopt;
      return std::exchange(pending_, {});
    }
  }
}

void EventStream::close() {
  std::lock_guard lock(hub_.mutex_);
  hub_.remove(*this);
  hub_.forget_expired();
}

void EventStream::queue(std::string_view frame) {
  if (ended_) return;
  if (!pending_.empty() && pending_.size() + frame.size() > hub_.options_.max_queued_bytes) {
    // Its page reconnects and gets its held replies again; the rest it would have missed anyway.
    hub_.remove(*this);
    return;
  }
  pending_ += frame;
  wake_.set();
}

EventHub::EventHub(EventHubOptions options) : options_(options) {}

std::expected<void, std::string> EventHub::emit(std::string_view name, std::string_view payload_json) {
  if (!is_valid_event_name(name)) {
    return std::unexpected("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  }
  std::lock_guard lock(mutex_);
  deliver(frame(name, payload_json), {});
  return {};
}

void EventHub::send_to_page(std::string_view page, std::string_view name, std::string_view payload_json) {
  std::lock_guard lock(mutex_);
  std::string text = frame(name, payload_json);
  deliver(text, page);
  if (page.empty() || closed_) return;
  const auto now = time::active_clock().monotonic_now();
  auto& replies = held_[std::string(page)];
  replies.held.push_back({last_id_, std::move(text), now});
  if (replies.held.size() > options_.max_held_per_page) replies.held.erase(replies.held.begin());
  if (!replies.streamless_since && !has_open_stream(page)) replies.streamless_since = now;
  forget_expired();
}

void EventHub::acknowledge(std::string_view page, std::uint64_t event_id) {
  std::lock_guard lock(mutex_);
  if (const auto found = held_.find(page); found != held_.end()) {
    std::erase_if(found->second.held, [event_id](const Held& held) { return held.id <= event_id; });
  }
  forget_expired();
}

std::shared_ptr<EventStream> EventHub::open(std::string page, std::optional<std::uint64_t> last_seen) {
  auto stream = std::make_shared<EventStream>(*this, page);
  std::lock_guard lock(mutex_);
  if (closed_) {
    stream->ended_ = true;
    return stream;
  }
  stream->pending_ = kStreamStart;
  forget_expired();
  if (const auto found = held_.find(page); found != held_.end()) {
    auto& replies = found->second;
    replies.streamless_since.reset();
    if (last_seen) std::erase_if(replies.held, [&](const Held& entry) { return entry.id <= *last_seen; });
    for (const auto& entry : replies.held) stream->pending_ += entry.frame;
    if (replies.held.empty()) held_.erase(found);
  }
  streams_.push_back(stream);
  return stream;
}

void EventHub::close_all() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  while (!streams_.empty()) remove(*streams_.back());
  held_.clear();
}

std::size_t EventHub::open_streams() const {
  std::lock_guard lock(mutex_);
  return streams_.size();
}

std::size_t EventHub::drop_expired() {
  std::lock_guard lock(mutex_);
  forget_expired();
  return std::exchange(expired_bytes_, 0);
}

std::size_t EventHub::held_replies() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& [page, replies] : held_) count += replies.held.size();
  return count;
}

std::string EventHub::frame(std::string_view name, std::string_view payload_json) {
  std::string text = "id: " + std::to_string(++last_id_) + "\nevent: ";
  text += name;
  text += '\n';
  append_data_lines(text, payload_json);
  text += '\n';
  return text;
}

void EventHub::deliver(const std::string& frame, std::string_view page) {
  // Copied: a stream that falls too far behind removes itself from the list while we walk it.
  const auto targets = streams_;
  for (const auto& stream : targets) {
    if (page.empty() || stream->page() == page) stream->queue(frame);
  }
}

bool EventHub::has_open_stream(std::string_view page) const {
  return std::ranges::any_of(streams_, [&](const std::shared_ptr<EventStream>& open) { return open->page() == page; });
}

void EventHub::forget_expired() {
  const auto now = time::active_clock().monotonic_now();
  const auto oldest_kept = now - options_.reply_hold;
  const auto gone_before = now - options_.reconnect_grace;
  for (auto page = held_.begin(); page != held_.end();) {
    PageReplies& replies = page->second;
    const bool gone = replies.streamless_since && *replies.streamless_since < gone_before;
    std::erase_if(replies.held, [&](const Held& entry) {
      if (!gone && entry.since >= oldest_kept) return false;
      expired_bytes_ += entry.frame.size();
      return true;
    });
    page = replies.held.empty() ? held_.erase(page) : std::next(page);
  }
}

void EventHub::remove(EventStream& stream) {
  stream.ended_ = true;
  stream.pending_.clear();
  stream.wake_.set();
  // A stream ends once; its connection's own close comes again after the hub ended it.
  if (std::erase_if(streams_, [&](const std::shared_ptr<EventStream>& open) { return open.get() == &stream; }) == 0) {
    return;
  }
  if (const auto found = held_.find(stream.page()); found != held_.end() && !has_open_stream(stream.page())) {
    found->second.streamless_since = time::active_clock().monotonic_now();
  }
}

}  // namespace quillon::webview

#include "platform/webview/event_hub.h"

#include <algorithm>
#include <utility>

namespace quillon::webview {

namespace {

// Tells the page's EventSource to come back after a second when the connection drops.
constexpr std::string_view kStreamStart = "retry: 1000\n\n";

// What one write takes at most, beyond its first frame: a reader far behind gets its backlog a
// piece at a time, not copied whole.
constexpr std::size_t kLargestWrite = 1024 * 1024;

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
      if (std::string frames = take(); !frames.empty()) return frames;
    }
    if (time::active_clock().pause(heartbeat, wake_) == time::PauseEnd::elapsed) {
      std::lock_guard lock(hub_.mutex_);
      if (ended_) return std::nullopt;
      return take();
    }
  }
}

void EventStream::close() {
  std::lock_guard lock(hub_.mutex_);
  hub_.remove(*this);
  hub_.forget_expired();
}

void EventStream::queue(std::uint64_t id, std::string_view frame) {
  if (ended_) return;
  if (!queued_.empty() && queued_bytes_ + frame.size() > hub_.options_.max_queued_bytes) {
    // Its page reconnects and gets its held replies again; the rest it would have missed anyway.
    hub_.remove(*this);
    return;
  }
  queued_.emplace_back(id, frame);
  queued_bytes_ += frame.size();
  wake_.set();
}

// The queued events and the page's held replies not yet written, merged in the order of their ids,
// up to the size of one write.
std::string EventStream::take() {
  std::string frames = std::exchange(preamble_, {});
  // Never changed: only its end is read.
  static std::deque<EventHub::Held> none;
  const auto page = hub_.held_.find(page_);
  auto& held = page == hub_.held_.end() ? none : page->second.held;
  auto reply = std::ranges::upper_bound(held, written_through_, {}, &EventHub::Held::id);
  while (frames.size() < kLargestWrite) {
    const bool has_reply = reply != held.end();
    if (!queued_.empty() && (!has_reply || queued_.front().first < reply->id)) {
      frames += queued_.front().second;
      queued_bytes_ -= queued_.front().second.size();
      queued_.pop_front();
    } else if (has_reply) {
      frames += reply->frame;
      reply->written = true;
      written_through_ = reply->id;
      ++reply;
    } else {
      break;
    }
  }
  return frames;
}

EventHub::EventHub(EventHubOptions options) : options_(options) {}

std::expected<void, std::string> EventHub::emit(std::string_view name, std::string_view payload_json) {
  if (!is_valid_event_name(name)) {
    return std::unexpected("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  }
  send_to_page({}, name, payload_json, {});
  return {};
}

void EventHub::send_to_page(std::string_view page, std::string_view name, std::string_view payload_json,
                            std::string_view lost_payload_json) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = ++last_id_;
  bytes_sent_ += payload_json.size();
  if (page.empty()) {
    const std::string text = frame(id, name, payload_json);
    // Copied: a stream that falls too far behind removes itself from the list while we walk it.
    const auto targets = streams_;
    for (const auto& stream : targets) stream->queue(id, text);
    return;
  }
  if (closed_) return;
  const auto now = time::active_clock().monotonic_now();
  auto& replies = held_[std::string(page)];
  Held& held = replies.held.emplace_back(Held{id, frame(id, name, payload_json), frame(id, name, lost_payload_json), now});
  replies.bytes += held.frame.size();
  keep_within_bound(replies);
  if (!replies.streamless_since && !has_open_stream(page)) replies.streamless_since = now;
  wake_streams_of(page);
  forget_expired();
}

void EventHub::acknowledge(std::string_view page, std::uint64_t event_id) {
  std::lock_guard lock(mutex_);
  confirm(page, event_id);
  forget_expired();
}

std::shared_ptr<EventStream> EventHub::open(std::string page, std::optional<std::uint64_t> last_seen) {
  auto stream = std::make_shared<EventStream>(*this, page);
  std::lock_guard lock(mutex_);
  if (closed_) {
    stream->ended_ = true;
    return stream;
  }
  stream->preamble_ = kStreamStart;
  forget_expired();
  if (const auto found = held_.find(page); found != held_.end()) found->second.streamless_since.reset();
  if (last_seen) {
    // What a reconnect names as seen, the page has.
    confirm(page, *last_seen);
    stream->written_through_ = *last_seen;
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

std::size_t EventHub::held_bytes() const {
  std::lock_guard lock(mutex_);
  std::size_t bytes = 0;
  for (const auto& [page, replies] : held_) bytes += replies.bytes;
  return bytes;
}

std::uint64_t EventHub::bytes_sent() const {
  std::lock_guard lock(mutex_);
  return bytes_sent_;
}

void EventHub::confirm(std::string_view page, std::uint64_t event_id) {
  const auto found = held_.find(page);
  if (found == held_.end()) return;
  auto& replies = found->second;
  while (!replies.held.empty() && replies.held.front().id <= event_id) {
    replies.bytes -= replies.held.front().frame.size();
    replies.held.pop_front();
  }
}

std::string EventHub::frame(std::uint64_t id, std::string_view name, std::string_view payload_json) const {
  std::string text = "id: " + std::to_string(id) + "\nevent: ";
  text += name;
  text += '\n';
  append_data_lines(text, payload_json);
  text += '\n';
  return text;
}

// Past the bound, the oldest replies give way to their losses; the newest stays whole, whatever
// its size.
void EventHub::keep_within_bound(PageReplies& replies) {
  for (auto held = replies.held.begin(); replies.bytes > options_.max_held_bytes_per_page; ++held) {
    if (std::next(held) == replies.held.end()) return;
    if (held->lost_frame.empty()) continue;
    replies.bytes -= held->frame.size();
    expired_bytes_ += held->frame.size();
    // Written already, it has reached the page unless the connection failed; its loss then follows
    // on the reconnect, and the page skips it when it has the reply.
    held->frame = std::exchange(held->lost_frame, {});
    replies.bytes += held->frame.size();
  }
}

void EventHub::wake_streams_of(std::string_view page) {
  for (const auto& stream : streams_) {
    if (stream->page() == page) stream->wake_.set();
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
    const bool away = replies.streamless_since && *replies.streamless_since < gone_before;
    const bool gone = replies.streamless_since && *replies.streamless_since < oldest_kept;
    std::erase_if(replies.held, [&](Held& entry) {
      const bool expired = gone || (entry.written && entry.since < oldest_kept);
      if (!expired && !(away && !entry.lost_frame.empty())) return false;
      replies.bytes -= entry.frame.size();
      expired_bytes_ += entry.frame.size();
      if (expired) return true;
      // A page the browser kept for its back button may still come back: it learns what it lost.
      entry.frame = std::exchange(entry.lost_frame, {});
      replies.bytes += entry.frame.size();
      return false;
    });
    page = replies.held.empty() ? held_.erase(page) : std::next(page);
  }
}

void EventHub::remove(EventStream& stream) {
  stream.ended_ = true;
  stream.queued_.clear();
  stream.queued_bytes_ = 0;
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

/*
 * Turns one page request into a payload, then either runs a shell command or hands a call to the
 * application's handler. For a handler's call, a ReplySlot shared with the Reply object settles
 * under its mutex whether the answer travels in the HTTP response or later through the event hub.
 * Shell commands bypass the slot, and may return a step to run after sending.
 */
#include "platform/webview/ipc.h"

#include "platform/json_text.h"
#include "platform/webview/permissions.h"

#include <mutex>
#include <optional>

namespace quillon::webview {

namespace {

constexpr std::string_view kJson = "application/json";
constexpr std::string_view kText = "text/plain; charset=utf-8";

HttpAnswer http_answer(Answer answer) {
  if (answer.ok) return {200, std::string(kJson), std::move(answer.body), nullptr};
  return {400, std::string(kText), std::move(answer.body), nullptr};
}

// Where the answer of one call goes: into its response while the handler still runs, onto the
// page's event stream once the page was told 202.
class ReplySlot {
 public:
  ReplySlot(std::weak_ptr<EventHub> hub, std::string page) : hub_(std::move(hub)), page_(std::move(page)) {}

  void deliver(Answer answer) {
    std::unique_lock lock(mutex_);
    if (!call_id_) {
      early_ = std::move(answer);
      return;
    }
    const std::uint64_t id = *call_id_;
    // The hub takes a mutex of its own, so the slot's is released first; the id was copied under
    // the lock.
    lock.unlock();
    // The slot holds the hub weakly: an answer that comes after the hub is gone is dropped.
    if (auto hub = hub_.lock()) {
      hub->send_to_page(page_, reply_event, reply_payload(id, answer), reply_payload(id, {false, std::string(reply_lost_text)}));
    }
  }

  // After the handler returned: the answer it already gave, or nothing once `id` is its call id.
  std::optional<Answer> answer_or_defer(std::uint64_t id) {
    // Testing early_ and setting the id under one lock leaves no gap: an answer arriving on
    // another thread is either seen here or finds the id.
    std::lock_guard lock(mutex_);
    if (early_) return std::move(early_);
    call_id_ = id;
    return std::nullopt;
  }

 private:
  std::mutex mutex_;
  std::optional<Answer> early_;
  std::optional<std::uint64_t> call_id_;
  std::weak_ptr<EventHub> hub_;
  std::string page_;
};

}  // namespace

std::string reply_payload(std::uint64_t call_id, const Answer& answer) {
  std::string text = "{\"call\":" + std::to_string(call_id);
  // A successful body must already be JSON, as it is pasted in unchanged; an error is plain text
  // and gets quoted and escaped. Call 7 failing with the text no gives
  // {"call":7,"ok":false,"error":"no"}.
  if (answer.ok) {
    text += ",\"ok\":true,\"value\":";
    text += answer.body;
  } else {
    text += ",\"ok\":false,\"error\":";
    platform::append_json_string(text, answer.body);
  }
  text += '}';
  return text;
}

IpcEndpoint::IpcEndpoint(InvokeHandler handler, ShellCommands shell_commands, std::shared_ptr<EventHub> hub,
                         AppHandle app)
    : handler_(std::move(handler)), shell_commands_(std::move(shell_commands)), hub_(std::move(hub)), app_(std::move(app)) {}

HttpAnswer IpcEndpoint::handle(IpcRequest request) {
  auto payload = !request.body_is_bytes ? Payload::from_json(std::move(request.body))
                 : request.bytes_at.empty()
                     ? Payload::from_bytes(std::move(request.body))
                     : Payload::from_bytes_in_arguments(std::move(request.body), std::move(request.arguments),
                                                        std::move(request.bytes_at));
  if (!payload) return http_answer({false, payload.error()});
  if (request.command.starts_with(plugin_prefix)) {
    ShellAnswer shell_answer = shell_commands_(request.command, *payload);
    HttpAnswer answer = http_answer(std::move(shell_answer.answer));
    answer.after_sent = std::move(shell_answer.after_sent);
    return answer;
  }

  auto slot = std::make_shared<ReplySlot>(hub_, request.page);
  Reply reply([slot](Answer answer) { slot->deliver(std::move(answer)); });
  // Copied because request.command is moved into the Call, and the refusal still needs the name.
  const std::string name = request.command;
  if (!handler_(Call{std::move(request.command), std::move(*payload), std::move(reply), app_})) {
    return http_answer({false, command_not_found(name)});
  }
  const std::uint64_t id = ++last_call_id_;
  if (auto answer = slot->answer_or_defer(id)) return http_answer(std::move(*answer));
  return {202, std::string(kJson), "{\"call\":" + std::to_string(id) + "}", nullptr};
}

}  // namespace quillon::webview

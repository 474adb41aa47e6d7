#pragma once
// One call of the page, `POST /ipc/<command>`, from its body to its HTTP answer.
//
// The shell's own commands ("plugin:…") are answered at once. Every other name becomes a Call for
// the application's handler: an answer given before the handler returns goes into the response
// (200 with the JSON result, 400 with the error text); otherwise the page is told 202
// {"call":<id>} and the answer follows on its event stream as `ipc_reply`
// {"call":<id>,"ok":true,"value":<result>} or {"call":<id>,"ok":false,"error":<text>}. So no
// connection stays open while a long command runs (a browser keeps only about six per host).

#include "platform/webview/call.h"
#include "platform/webview/event_hub.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillon::webview {

struct IpcRequest {
  std::string command;  // decoded from the path
  std::string body;
  bool body_is_bytes = false;  // sent as application/octet-stream
  // With a raw body, when it is one argument among others: the JSON of them all, the bytes' place
  // holding [], and that place as a JSON array of keys from the top. Empty otherwise.
  std::string arguments;
  std::string bytes_at;
  std::string page;            // the calling page's own id; empty when it gave none
};

struct HttpAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
  // Runs once the answer has gone out (or failed to): a step that must not cut it short.
  std::function<void()> after_sent;
};

// The answer of one of the shell's own commands, and what follows once it has been sent (the
// window's close ends the loop only then, so that the page still hears that it succeeded).
struct ShellAnswer {
  Answer answer;
  std::function<void()> after_sent;
};

// The shell's own commands, answered on the calling thread.
using ShellCommands = std::function<ShellAnswer(std::string_view command, const Payload& arguments)>;

inline constexpr std::string_view reply_event = "ipc_reply";

// The failure a call's page gets in place of a reply that it left unread past its bound (see
// event_hub.h).
inline constexpr std::string_view reply_lost_text =
    "Ответ не доставлен: страница не успевала принимать ответы, повторите действие.";

class IpcEndpoint {
 public:
  IpcEndpoint(InvokeHandler handler, ShellCommands shell_commands, std::shared_ptr<EventHub> hub, AppHandle app);

  HttpAnswer handle(IpcRequest request);

 private:
  InvokeHandler handler_;
  ShellCommands shell_commands_;
  std::shared_ptr<EventHub> hub_;
  AppHandle app_;
  std::atomic<std::uint64_t> last_call_id_{0};
};

// The payload of `ipc_reply` for one answer.
std::string reply_payload(std::uint64_t call_id, const Answer& answer);

}  // namespace quillon::webview

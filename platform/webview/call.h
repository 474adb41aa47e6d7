#pragma once
// The contract between the shell and the application's command handler.
//
// For every `POST /ipc/<command>` of the page (other than the shell's own "plugin:" commands) the
// shell makes one Call and hands it to the InvokeHandler on the thread that received the request:
// - no command has the name: the handler returns false and leaves the reply alone; the shell then
//   answers command_not_found(name);
// - otherwise it returns true, having either answered on `reply` before returning (a synchronous
//   command: the page gets the answer in the response) or moved the call into a task through
//   `app.spawner` that answers later (an asynchronous command: the page is told "202" at once and
//   gets the answer on its event stream as `ipc_reply`);
// - every claimed call is answered exactly once; answers of different calls come in any order; a
//   task still running when the application ends may go unanswered.
// Events reach every listener through `app.events`.

#include "platform/webview/app_handle.h"

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace quillon::webview {

// The arguments of one call: JSON text (the page sends an object keyed by argument name), the
// raw bytes of a body sent as application/octet-stream, or such bytes as one byte array among
// arguments sent as JSON beside them (a file travels as itself, not as JSON text four times its size).
class Payload {
 public:
  // Fails with the JSON reader's message when `text` is not well-formed JSON.
  static std::expected<Payload, std::string> from_json(std::string text);
  static Payload from_bytes(std::string bytes);
  // `arguments`: the JSON of all arguments, the bytes' place holding []; `bytes_at`: that place as
  // a JSON array of keys from the top. Fails when either is not well-formed JSON.
  static std::expected<Payload, std::string> from_bytes_in_arguments(std::string bytes, std::string arguments,
                                                                     std::string bytes_at);

  bool is_bytes() const { return is_bytes_; }
  // The JSON text, or the bytes as they came.
  const std::string& content() const { return content_; }
  // Hands the content over, so that a file's bytes need not be copied; empty afterwards.
  std::string take_content() { return std::move(content_); }
  // Beside bytes: the other arguments' JSON and the bytes' place; both empty otherwise.
  const std::string& arguments() const { return arguments_; }
  const std::string& bytes_at() const { return bytes_at_; }

 private:
  Payload(std::string content, bool is_bytes, std::string arguments = {}, std::string bytes_at = {})
      : content_(std::move(content)), is_bytes_(is_bytes), arguments_(std::move(arguments)), bytes_at_(std::move(bytes_at)) {}

  std::string content_;
  bool is_bytes_;
  std::string arguments_;
  std::string bytes_at_;
};

// The one answer of a call: a result as JSON text, or an error text.
struct Answer {
  bool ok = false;
  std::string body;
};

// The reply channel of one call. Move-only; takes exactly one answer.
class Reply {
 public:
  using Deliver = std::move_only_function<void(Answer)>;

  explicit Reply(Deliver deliver) : deliver_(std::move(deliver)) {}
  Reply(Reply&&) noexcept = default;
  Reply& operator=(Reply&&) noexcept = default;

  // The result as well-formed JSON text (`null` for none). False, and nothing sent, when this
  // call was answered already.
  bool success(std::string json) { return answer({true, std::move(json)}); }
  // The error text as it should reach the page.
  bool error(std::string text) { return answer({false, std::move(text)}); }
  bool answered() const { return !deliver_; }

 private:
  bool answer(Answer answer) {
    if (!deliver_) return false;
    Deliver deliver = std::move(deliver_);
    deliver_ = nullptr;
    deliver(std::move(answer));
    return true;
  }

  Deliver deliver_;
};

struct Call {
  std::string command;
  Payload payload;
  Reply reply;
  AppHandle app;
};

// False: no command has the call's name (see above).
using InvokeHandler = std::function<bool(Call)>;

// The answer to a call that no command claimed: "Command {} not found" with the exact name.
std::string command_not_found(std::string_view name);

}  // namespace quillon::webview

#pragma once
// The shell as the application runs it (headless), on a thread of its own, with the test commands
// as its dispatcher; and HTTP helpers that talk to it as the page does.

#include "platform/runtime/runtime.h"
#include "platform/webview/shell.h"
#include "tests/platform/support/test_commands.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quillon::testing {

// The grants the tests rely on: the shell commands the page uses and a few it must not get.
webview::PermissionTable test_permissions();

class RunningShell {
 public:
  explicit RunningShell(webview::ServerOptions options = quick_options(), webview::EventHubOptions events = {});
  ~RunningShell();

  static webview::ServerOptions quick_options();

  int port() const { return shell_->port(); }
  const std::string& launch_address() const { return shell_->launch_address(); }
  std::string cookie() const;  // the Cookie header the page sends
  TestCommands& commands() { return commands_; }
  webview::Shell& shell() { return *shell_; }
  // Waits until run() returned (the page closed the window, or a signal), and whether every task
  // had ended.
  bool wait_until_ended();

  // A client that sends the page's cookie with every request.
  std::unique_ptr<httplib::Client> client() const;
  httplib::Result post(const std::string& command, const std::string& body, const std::string& page = "",
                       const std::string& content_type = "application/json") const;

 private:
  runtime::Runtime runtime_;
  TestCommands commands_;
  std::unique_ptr<webview::Shell> shell_;
  std::thread running_;
  std::mutex mutex_;
  std::condition_variable ended_changed_;
  std::optional<bool> ended_;
};

struct StreamEvent {
  std::string id;
  std::string name;
  std::string data;
};

// One page's event stream, read on a thread of its own until it is destroyed or drop() is called.
class EventReader {
 public:
  EventReader(const RunningShell& shell, std::string page, std::map<std::string, std::string> headers = {});
  ~EventReader();

  // Waits (at most `limit`) for an event of that name beyond those already taken; none on timeout.
  std::optional<StreamEvent> next(const std::string& name, std::chrono::seconds limit = std::chrono::seconds(10));
  // Ends the connection from this side, as a page that goes away does.
  void drop();
  bool connected();
  std::string last_id();

 private:
  void parse(std::string_view chunk);

  std::unique_ptr<httplib::Client> client_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<StreamEvent> events_;
  std::string buffer_;
  std::string last_id_;
  bool connected_ = false;
  bool dropping_ = false;
  std::thread reading_;
};

// Waits (at most 10 s) until `condition` holds; polled.
bool eventually(const std::function<bool()>& condition);

}  // namespace quillon::testing

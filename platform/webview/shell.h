#pragma once
// The shell's builder and the running shell. The process start assembles it in this order: the
// plug-ins (opener, dialog, notification), the one managed state, the set-up hook (and the stop
// hook), the command handler, then build() with the context; run() then owns the main thread until
// the end.

#include "platform/runtime/runtime.h"
#include "platform/webview/app_handle.h"
#include "platform/webview/call.h"
#include "platform/webview/event_hub.h"
#include "platform/webview/event_loop.h"
#include "platform/webview/ipc.h"
#include "platform/webview/plugin.h"
#include "platform/webview/server.h"
#include "platform/webview/shell_context.h"

#include "core/time/cancel_flag.h"

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillon::webview {

enum class LaunchMode {
  automatic,  // the window when it is built in and a display is there, else the system browser
  headless,   // only print the launch address on standard output
};

struct LaunchOptions {
  LaunchMode mode = LaunchMode::automatic;
  int port = 0;  // 0: the previous start's port when it is free, else one the system chooses
  ServerOptions server;
  EventHubOptions events;
  // Whether the shell gives freed memory back to the system once a burst of calls is over (off
  // only to measure what that saves).
  bool return_memory_when_idle = true;
};

// Called once at the end of build(); an error stops the start.
using SetupHook = std::function<std::expected<void, std::string>(const AppHandle&)>;

// Called once the event loop has ended and the server takes no more calls: asks long work to end
// and may give the runtime's tasks a grace to do so (Runtime::shutdown) before run() ends.
using StopHook = std::function<void(runtime::Runtime&)>;

class Shell;

class ShellBuilder {
 public:
  explicit ShellBuilder(runtime::Runtime& runtime);

  ShellBuilder& plugin(std::unique_ptr<Plugin> plugin);
  // The one managed state of its type; a second one of the same type makes build() fail.
  template <class T>
  ShellBuilder& manage(std::shared_ptr<T> state) {
    if (auto managed = states_->manage(std::move(state)); !managed && error_.empty()) error_ = managed.error();
    return *this;
  }
  ShellBuilder& setup(SetupHook hook);
  ShellBuilder& on_stop(StopHook hook);
  ShellBuilder& invoke_handler(InvokeHandler handler);

  // Binds the server, opens the window (or finds that there is none) and runs the set-up hook.
  // Fails when the port cannot be had, the window cannot be built, a state was refused or the
  // hook failed.
  std::expected<std::unique_ptr<Shell>, std::string> build(ShellContext context, LaunchOptions options);

 private:
  runtime::Runtime& runtime_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::shared_ptr<StateRegistry> states_ = std::make_shared<StateRegistry>();
  SetupHook setup_;
  StopHook stop_;
  InvokeHandler handler_;
  std::string error_;
};

class Shell {
 public:
  ~Shell();

  // Runs the event loop on this thread until the window closes, the page asks
  // "plugin:window|close", or SIGINT or SIGTERM arrives; then ends the event streams and the
  // server, runs the stop hook, and shuts the runtime down. True when no task was left running.
  bool run();
  // Ends run(); from any thread.
  void quit();

  const std::string& launch_address() const { return launch_address_; }
  int port() const { return port_; }
  const AppHandle& handle() const { return app_; }
  EventHub& events() { return *hub_; }

 private:
  friend class ShellBuilder;
  explicit Shell(runtime::Runtime& runtime) : runtime_(runtime) {}

  ShellAnswer shell_command(std::string_view command, const Payload& arguments);
  void announce() const;
  // Every few seconds until `ended`: drops expired replies and, once idle, returns free memory.
  void sweep(const time::CancelFlag& ended);

  runtime::Runtime& runtime_;
  ShellContext context_;
  LaunchMode mode_ = LaunchMode::automatic;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::shared_ptr<EventHub> hub_;
  AppHandle app_;
  std::unique_ptr<IpcEndpoint> ipc_;
  std::unique_ptr<ShellServer> server_;
  std::unique_ptr<EventLoop> loop_;
  StopHook stop_;
  bool has_window_ = false;
  bool return_memory_when_idle_ = true;
  std::string launch_address_;
  int port_ = 0;
};

}  // namespace quillon::webview

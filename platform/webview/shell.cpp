/*
 * Assembles and runs the shell around one local server. ShellBuilder gathers the parts, and
 * build() moves them into a new Shell, binds the port, opens a window where it can and runs the
 * set-up hook. Requests are served from Shell::run() on, which gives the server and a periodic
 * memory sweep their own threads while the calling thread keeps the event loop. The close command
 * and a stop signal both lead to quit(), which ends that loop, and run() then takes the rest down
 * in order.
 */
#include "platform/webview/shell.h"

#include "platform/opener.h"
#include "platform/system/free_memory.h"
#include "platform/webview/local_data.h"
#include "platform/webview/permissions.h"
#include "platform/webview/stop_signals.h"

#if QUILLON_HAVE_WINDOW
#include "platform/webview/window_gtk.h"
#endif

#include "core/console.h"
#include "core/time/cancel_flag.h"

#include <fmt/format.h>

#include <thread>

namespace quillon::webview {

namespace {

constexpr std::string_view kWindowClose = "plugin:window|close";
constexpr auto kSweep = std::chrono::seconds(5);
// Less than this sent in a sweep is quiet.
constexpr std::uint64_t kQuietBytes = 64 * 1024;

// The port of the previous start first, so that the page keeps its origin and local storage.
std::expected<int, std::string> bind_port(ShellServer& server, int requested,
                                          const std::optional<std::filesystem::path>& data_folder) {
  if (requested != 0) return server.bind(requested);
  if (data_folder) {
    if (auto previous = remembered_port(*data_folder)) {
      // A failure here is dropped, not returned: when the old port is taken, the system chooses
      // one below. A port requested by number has no such fallback.
      if (auto bound = server.bind(*previous)) return bound;
    }
  }
  return server.bind(0);
}

// Three outcomes: a window, an error when building one failed, or a null pointer, a success that
// means there is none and makes build() use a PlainEventLoop.
std::expected<std::unique_ptr<ShellWindow>, std::string> open_window(
    LaunchMode mode, const WindowSettings& settings, const std::string& address,
    const std::optional<std::filesystem::path>& data_folder) {
  if (mode == LaunchMode::headless) return nullptr;
#if QUILLON_HAVE_WINDOW
  if (gtk_display_available()) return open_gtk_window(settings, address, data_folder);
#else
  (void)settings;
  (void)address;
  (void)data_folder;
#endif
  return nullptr;
}

// "plugin:<plug-in>|<command>" into its two names.
std::pair<std::string_view, std::string_view> split_plugin_command(std::string_view command) {
  // The prefix is cut by length alone, so the command must begin with it: "plugin:window|close"
  // gives "window" and "close". Both views point into the caller's text.
  command.remove_prefix(plugin_prefix.size());
  const auto bar = command.find('|');
  if (bar == std::string_view::npos) return {command, {}};
  return {command.substr(0, bar), command.substr(bar + 1)};
}

}  // namespace

ShellBuilder::ShellBuilder(runtime::Runtime& runtime) : runtime_(runtime) {}

ShellBuilder& ShellBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

ShellBuilder& ShellBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

ShellBuilder& ShellBuilder::on_stop(StopHook hook) {
  stop_ = std::move(hook);
  return *this;
}

ShellBuilder& ShellBuilder::invoke_handler(InvokeHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

// Moves the plug-ins, hooks and handler out of the builder, so one builder makes one shell.
std::expected<std::unique_ptr<Shell>, std::string> ShellBuilder::build(ShellContext context, LaunchOptions options) {
  if (!error_.empty()) return std::unexpected(error_);
  if (!context.assets) return std::unexpected("the shell has no assets to serve");
  if (!handler_) return std::unexpected("the shell has no command handler");

  std::unique_ptr<Shell> shell(new Shell(runtime_));
  Shell& built = *shell;
  built.context_ = std::move(context);
  built.mode_ = options.mode;
  built.return_memory_when_idle_ = options.return_memory_when_idle;
  built.stop_ = std::move(stop_);
  built.plugins_ = std::move(plugins_);
  built.hub_ = std::make_shared<EventHub>(options.events);
  built.app_ = AppHandle{built.hub_, states_, runtime_.spawner(), runtime_.blocking_spawner(), nullptr};

  const auto data_folder = shell_data_folder(built.context_.identifier);
  // The route looks up ipc_ at each call, because the endpoint is made only further down; that
  // holds as long as serving starts after build(). The reference to the shell stays good, since
  // only the pointer to it is moved on return.
  built.server_ = std::make_unique<ShellServer>(
      *built.context_.assets, [&built](IpcRequest request) { return built.ipc_->handle(std::move(request)); },
      built.hub_, options.server);
  auto port = bind_port(*built.server_, options.port, data_folder);
  if (!port) return std::unexpected(port.error());
  built.port_ = *port;
  built.launch_address_ = built.server_->launch_address();
  if (data_folder) remember_port(*data_folder, built.port_);

  auto window = open_window(options.mode, built.context_.window, built.launch_address_, data_folder);
  if (!window) return std::unexpected(window.error());
  built.has_window_ = *window != nullptr;
  // Must come before the window moves into loop_, which leaves `window` holding null.
  for (auto& plugin : built.plugins_) plugin->install(built.app_, window->get());
  built.loop_ = built.has_window_ ? std::unique_ptr<EventLoop>(std::move(*window)) : std::make_unique<PlainEventLoop>();

  built.ipc_ = std::make_unique<IpcEndpoint>(
      std::move(handler_),
      [&built](std::string_view command, const Payload& arguments) { return built.shell_command(command, arguments); },
      built.hub_, built.app_);
  if (setup_) {
    if (auto set_up = setup_(built.app_); !set_up) return std::unexpected(set_up.error());
  }
  return shell;
}

Shell::~Shell() {
  // Also reached when build() gives up after the server was made, for example on an error from the
  // set-up hook.
  if (server_) server_->stop();
}

void Shell::sweep(const time::CancelFlag& ended) {
  const auto sent = [this] { return server_->answered_bytes() + hub_->bytes_sent(); };
  std::uint64_t before = sent();
  bool busy = false;
  while (!ended.wait_for(kSweep)) {
    // Replies held for pages that went away are dropped in time even when no page is open.
    const bool expired = hub_->drop_expired() > 0;
    const std::uint64_t now = sent();
    // The page's status poll and the log lines of a run send a few hundred bytes a second; a burst
    // of reads sends megabytes.
    const bool quiet = now - before < kQuietBytes;
    before = now;
    // Remembers a burst across sweeps: one that sent 3 MB sets this, and the next, with 2 KB, is
    // quiet and returns the memory.
    busy = busy || !quiet;
    // What a burst freed goes back once a whole sweep was quiet: then little is in the middle of
    // allocating it again.
    if (return_memory_when_idle_ && (expired || (quiet && busy))) {
      platform::return_free_memory();
      // After a quiet sweep this clears, so further quiet ones do nothing unless replies expire.
      // If expired replies led here during a burst, it stays set and the memory is returned again
      // once quiet.
      busy = !quiet;
    }
  }
}

bool Shell::run() {
  std::thread serving([this] { server_->run(); });
  time::CancelFlag ended;
  std::thread sweeping([this, &ended] { sweep(ended); });
  {
    StopSignalWaiter signals([this] { quit(); });
    announce();
    loop_->run();
  }
  // Each thread must be told to end before it is joined, or join() would wait forever: the flag
  // ends the sweep, stop() the server. The stop hook runs after both joins, when neither thread
  // uses the shell any more.
  ended.set();
  sweeping.join();
  server_->stop();
  serving.join();
  if (stop_) stop_(runtime_);
  // Tasks still running are dropped with their replies, as an ending application may.
  return runtime_.shutdown(std::chrono::nanoseconds::zero());
}

void Shell::quit() { loop_->quit(); }

void Shell::announce() const {
  if (has_window_) return;
  console::out_line(launch_address_);
  // Without a window the address is printed in either mode, so it is there to copy if the browser
  // does not open.
  if (mode_ == LaunchMode::headless) return;
  if (auto opened = platform::open_url(launch_address_); !opened) {
    console::err_line(fmt::format("[shell] cannot open the browser ({}); open the address above in one", opened.error()));
  }
}

ShellAnswer Shell::shell_command(std::string_view command, const Payload& arguments) {
  const std::string& window = context_.window.label;
  // Comes first, even for the close command, so that a refused command reaches no plug-in.
  if (auto allowed = check_plugin_command(context_.permissions, window, true, command, arguments); !allowed) {
    return {{false, allowed.error()}, nullptr};
  }
  // The quit is handed back beside the answer; called here, it would begin the shutdown before the
  // page had its reply.
  if (command == kWindowClose) return {{true, "null"}, [this] { quit(); }};
  const auto [plugin_name, plugin_command] = split_plugin_command(command);
  for (const auto& plugin : plugins_) {
    if (plugin->name() != plugin_name) continue;
    // An empty answer is no error by itself: the search goes on and ends at the refusal below.
    if (auto answer = plugin->call(plugin_command, arguments)) return {std::move(*answer), nullptr};
  }
  return {{false, fmt::format("{} is not provided by this shell", command)}, nullptr};
}

}  // namespace quillon::webview

/*
 * Runs a headless shell on a thread of its own and talks to it over HTTP as a page would. A test
 * sends commands through RunningShell::post and reads what comes back on the event stream with an
 * EventReader, which has a second thread. Each class shares its state with its thread under a
 * mutex and announces changes on a condition variable, so waiting calls return as soon as
 * something happens. Both destructors stop their thread and join it before the members go away.
 */
#include "tests/platform/support/running_shell.h"

#include "platform/webview/embedded_assets.h"
#include "platform/webview/plugins.h"
#include "platform/webview/server.h"

#include <stdexcept>

namespace quillon::testing {

webview::PermissionTable test_permissions() {
  webview::PermissionTable table;
  for (const char* command : {"plugin:opener|open_url", "plugin:notification|is_permission_granted",
                              "plugin:notification|request_permission", "plugin:notification|notify",
                              "plugin:window|close", "plugin:window|title", "plugin:event|listen"}) {
    table.commands[command] = {webview::Grant{{"main"}, true}};
  }
  table.opener_scope = {{"mailto:*"}, {"tel:*"}, {"http://*"}, {"https://*"}};
  return table;
}

webview::ServerOptions RunningShell::quick_options() {
  webview::ServerOptions options;
  options.heartbeat = std::chrono::milliseconds(50);
  return options;
}

// commands_ takes its spawner from runtime_, which is declared before it and so already exists.
// The window is named "main", the name that test_permissions() grants its commands to.
RunningShell::RunningShell(webview::ServerOptions options, webview::EventHubOptions events)
    : commands_(runtime_.spawner()) {
  webview::ShellContext context{&webview::embedded_asset_table(), "com.quillon.test", {"main", "test", 800, 600, true, {}},
                                test_permissions()};
  auto built = webview::ShellBuilder(runtime_)
                   .plugin(webview::make_opener_plugin())
                   .plugin(webview::make_dialog_plugin())
                   .plugin(webview::make_notification_plugin())
                   .invoke_handler(commands_.handler())
                   .build(std::move(context), {webview::LaunchMode::headless, 0, options, events});
  // Throws before the thread is started, so there is nothing to join.
  if (!built) throw std::runtime_error(built.error());
  shell_ = std::move(*built);
  running_ = std::thread([this] {
    // run() blocks until the shell ends, so it is called without the lock; only storing its result
    // needs it.
    const bool all_ended = shell_->run();
    std::lock_guard lock(mutex_);
    ended_ = all_ended;
    ended_changed_.notify_all();
  });
}

// quit() makes run() return, and only then can the join finish. The join must come before the
// members are destroyed, since the thread uses shell_ and the mutex to the end.
RunningShell::~RunningShell() {
  commands_.release();
  shell_->quit();
  running_.join();
}

bool RunningShell::wait_until_ended() {
  std::unique_lock lock(mutex_);
  // Waits for a result of either value: an empty ended_ means still running, while false means
  // that it ended with tasks left.
  if (!ended_changed_.wait_for(lock, std::chrono::seconds(10), [this] { return ended_.has_value(); })) {
    throw std::runtime_error("the shell did not end");
  }
  return *ended_;
}

std::string RunningShell::cookie() const {
  const std::string& address = launch_address();
  // The cookie name carries the port. With port 18080 and an address ending in key=abc the result
  // is quillon_18080=abc; everything after key= is taken, so the key has to come last.
  return "quillon_" + std::to_string(port()) + "=" + address.substr(address.find("key=") + 4);
}

std::unique_ptr<httplib::Client> RunningShell::client() const {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port());
  client->set_default_headers({{"Cookie", cookie()}});
  client->set_read_timeout(std::chrono::seconds(10));
  return client;
}

httplib::Result RunningShell::post(const std::string& command, const std::string& body, const std::string& page,
                                   const std::string& content_type) const {
  httplib::Headers headers;
  if (!page.empty()) headers.emplace(webview::page_header, page);
  // Command names contain characters with a meaning in URLs, so plugin:window|close is sent as
  // plugin%3Awindow%7Cclose.
  return client()->Post(("/ipc/" + httplib::detail::encode_query_param(command)).c_str(), headers, body, content_type.c_str());
}

EventReader::EventReader(const RunningShell& shell, std::string page, std::map<std::string, std::string> headers)
    : client_(shell.client()) {
  client_->set_read_timeout(std::chrono::seconds(30));
  httplib::Headers request_headers(headers.begin(), headers.end());
  request_headers.emplace("Cookie", shell.cookie());
  reading_ = std::thread([this, page = std::move(page), request_headers] {
    // Get() stays in this call as long as the stream is open and hands over pieces as they arrive.
    // Returning false from the callback ends it.
    client_->Get(("/events?page=" + page).c_str(), request_headers, [this](const char* data, size_t size) {
      std::lock_guard lock(mutex_);
      // Set by the first bytes received, not by the connection being opened.
      connected_ = true;
      parse({data, size});
      changed_.notify_all();
      return !dropping_;
    });
    std::lock_guard lock(mutex_);
    connected_ = false;
    changed_.notify_all();
  });
}

EventReader::~EventReader() { drop(); }

void EventReader::drop() {
  {
    // The lock is given up before the join: the reading thread needs the same mutex to finish, and
    // holding it here would block both.
    std::lock_guard lock(mutex_);
    dropping_ = true;
  }
  // Closes the connection now, as a page that goes away does, not after the next bytes.
  client_->stop();
  // The check allows drop() to be called by a test and again by the destructor.
  if (reading_.joinable()) reading_.join();
}

bool EventReader::connected() {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(10), [this] { return connected_; });
  return connected_;
}

std::string EventReader::last_id() {
  std::lock_guard lock(mutex_);
  return last_id_;
}

std::optional<StreamEvent> EventReader::next(const std::string& name, std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  std::optional<StreamEvent> found;
  // The condition itself takes events off the queue, and those with another name are discarded.
  // With a, b, a queued, next("b") returns b and leaves only the last a, so events must be asked
  // for in the order they are sent.
  changed_.wait_for(lock, limit, [&] {
    while (!events_.empty()) {
      StreamEvent event = std::move(events_.front());
      events_.pop_front();
      if (event.name == name) {
        found = std::move(event);
        return true;
      }
    }
    return false;
  });
  return found;
}

// Called with the mutex held. A piece can end anywhere, so text stays in buffer_ until the blank
// line that closes its block arrives.
void EventReader::parse(std::string_view chunk) {
  buffer_ += chunk;
  size_t end = 0;
  while ((end = buffer_.find("\n\n")) != std::string::npos) {
    const std::string block = buffer_.substr(0, end);
    buffer_.erase(0, end + 2);
    StreamEvent event;
    size_t start = 0;
    // The last line has no newline, so find() fails and min() takes the block's size instead. For
    // "id: 7" line_end is 5 and start becomes 6, which ends the loop.
    while (start <= block.size()) {
      const size_t line_end = std::min(block.find('\n', start), block.size());
      const std::string_view line(block.data() + start, line_end - start);
      start = line_end + 1;
      if (line.starts_with("id: ")) event.id = line.substr(4);
      if (line.starts_with("event: ")) event.name = line.substr(7);
      // Several data lines of one event are joined with newlines.
      if (line.starts_with("data: ")) event.data += (event.data.empty() ? "" : "\n") + std::string(line.substr(6));
    }
    if (!event.id.empty()) last_id_ = event.id;
    // A block without an event name is not queued, though its id has been remembered.
    if (!event.name.empty()) events_.push_back(std::move(event));
  }
}

bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look, as the condition may have come true during the final sleep.
  return condition();
}

}  // namespace quillon::testing

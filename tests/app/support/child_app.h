#pragma once
// The application itself as a child process, for the tests that see it from outside: its stop by
// a signal and its next start. It runs headless with a HOME of its own below the test's folder,
// starts in an empty working folder (whose files count as an older installation's), talks to the
// marketplace address it is given, and is reached over HTTP as the page reaches it. Every wait is
// for something the child does (a line on standard output, an event, its exit), bounded by 30 s.

#include <httplib.h>

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillon::app::testing {

class ChildApp {
 public:
  // Starts the built `quillon --headless` and waits for its launch address; `environment` holds
  // further "NAME=value" variables of the child's (a time scale).
  static std::expected<std::unique_ptr<ChildApp>, std::string> start(const std::filesystem::path& home,
                                                                     const std::filesystem::path& working_folder,
                                                                     const std::string& marketplace_url,
                                                                     const std::vector<std::string>& environment = {});
  // Kills a child still running and reaps it.
  ~ChildApp();
  ChildApp(const ChildApp&) = delete;
  ChildApp& operator=(const ChildApp&) = delete;

  // Sends `signal` and waits for the end: the exit code, 128 + the signal's number when a signal
  // ended it, or none when it did not end in time.
  std::optional<int> stop(int signal);

  // A call as the page makes it, under the page of this child's event stream.
  httplib::Result post(const std::string& command, const std::string& body) const;
  // Waits until the page's event stream has brought `text` (in an event's data as written).
  bool wait_for_event_text(std::string_view text);

 private:
  ChildApp() = default;
  void read_output(int fd);
  void read_events();
  bool wait_for(const std::function<bool()>& condition);
  std::string cookie() const;

  pid_t pid_ = -1;
  bool reaped_ = false;
  int port_ = 0;
  std::string key_;
  std::thread output_reader_;
  std::thread event_reader_;
  std::unique_ptr<httplib::Client> events_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  std::string events_text_;
  bool stream_ended_ = false;
};

// The vault database below `home`, once the child has made it.
std::optional<std::filesystem::path> vault_database_below(const std::filesystem::path& home);

}  // namespace quillon::app::testing

/*
 * Spawns the application binary with a prepared environment and follows it through two threads:
 * one appends its standard output to `output_`, the other appends its event stream to
 * `events_text_`. Both write under `mutex_` and notify `changed_`, on which `wait_for` sleeps.
 * Starting goes in a fixed order: spawn, read the output until the launch address appears, take
 * port and key from it, then open the stream. The destructor ends the process first, because its
 * end is what lets both threads finish and be joined.
 */
#include "tests/app/support/child_app.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <regex>
#include <vector>

extern char** environ;

namespace quillon::app::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kLongestWait = 30s;
constexpr std::string_view kPage = "child-test";

// This process's environment with the child's own HOME and marketplace, without a display, the
// XDG folders or a time scale of the caller's.
std::vector<std::string> child_environment(const std::filesystem::path& home, const std::string& marketplace_url) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    const std::string_view name = variable.substr(0, variable.find('='));
    if (name == "HOME" || name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name.starts_with("XDG_") ||
        name.starts_with("QUILLON_")) {
      continue;
    }
    variables.emplace_back(variable);
  }
  variables.push_back("HOME=" + home.string());
  variables.push_back("QUILLON_WB_BASE_URL=" + marketplace_url);
  return variables;
}

// A child ended by SIGKILL, number 9, gives 128 + 9 = 137, as a shell reports it; a status that is
// neither an exit nor a signal's end gives none.
std::optional<int> exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return std::nullopt;
}

}  // namespace

std::expected<std::unique_ptr<ChildApp>, std::string> ChildApp::start(const std::filesystem::path& home,
                                                                       const std::filesystem::path& working_folder,
                                                                       const std::string& marketplace_url,
                                                                       const std::vector<std::string>& environment) {
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(working_folder);
  int output[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on its standard
  // output lacks the flag and survives the exec.
  if (pipe2(output, O_CLOEXEC) != 0) return std::unexpected("no pipe for the child's output");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
  const std::string binary = QUILLON_APP_BINARY;
  std::vector<std::string> arguments{binary, "--headless"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = child_environment(home, marketplace_url);
  variables.insert(variables.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  // `envp`, like `argv`, points into the strings' own buffers, so neither list of strings may
  // change between here and the spawn.
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  std::unique_ptr<ChildApp> child(new ChildApp());
  const int spawned = posix_spawn(&child->pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go, or the reader would never see the end of the output and the
  // destructor's join would hang.
  close(output[1]);
  if (spawned != 0) {
    close(output[0]);
    // There is no child to end: without this the destructor would call kill with a pid that names
    // none, and -1 means every process the caller may signal.
    child->reaped_ = true;
    return std::unexpected("cannot start " + binary);
  }
  child->output_reader_ = std::thread([raw = child.get(), fd = output[0]] { raw->read_output(fd); });

  const std::regex launch_line(R"(http://127\.0\.0\.1:(\d+)/launch\?key=([0-9a-f]{64}))");
  // The reader keeps appending to the output, so the match is copied out while the lock is held.
  std::string port;
  std::string key;
  const bool launched = child->wait_for([&] {
    std::smatch found;
    if (!std::regex_search(child->output_, found, launch_line)) return false;
    port = found[1];
    key = found[2];
    return true;
  });
  if (!launched) {
    std::string output;
    {
      std::lock_guard lock(child->mutex_);
      output = child->output_;
    }
    return std::unexpected("no launch address; output: " + output);
  }
  child->port_ = std::stoi(port);
  child->key_ = key;
  child->events_ = std::make_unique<httplib::Client>("127.0.0.1", child->port_);
  // The thread reads `port_`, `key_` and `events_` without the lock, so they must be set before it
  // starts.
  child->event_reader_ = std::thread([raw = child.get()] { raw->read_events(); });
  // Opened when the stream's first bytes came.
  if (!child->wait_for([&] { return !child->events_text_.empty() || child->stream_ended_; })) {
    return std::unexpected("the event stream did not open");
  }
  return child;
}

ChildApp::~ChildApp() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  // The child's end closes its output and its stream.
  if (output_reader_.joinable()) output_reader_.join();
  if (event_reader_.joinable()) event_reader_.join();
}

// Polls with WNOHANG every 10 ms, since waitpid itself has no time limit. Setting `reaped_` keeps
// the destructor from signalling a pid the system may have given to another process; after a
// timeout it stays false and the destructor kills the child.
std::optional<int> ChildApp::stop(int signal) {
  kill(pid_, signal);
  const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      return exit_code_of(status);
    }
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

httplib::Result ChildApp::post(const std::string& command, const std::string& body) const {
  // A client of its own, because `events_` is taken up by the open stream.
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(kLongestWait);
  return client.Post("/ipc/" + command, {{"Cookie", cookie()}, {"X-Quillon-Page", std::string(kPage)}}, body,
                     "application/json");
}

bool ChildApp::wait_for_event_text(std::string_view text) {
  return wait_for([&] { return events_text_.find(text) != std::string::npos; });
}

void ChildApp::read_output(int fd) {
  char buffer[4096];
  while (true) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    std::lock_guard lock(mutex_);
    output_.append(buffer, static_cast<std::size_t>(count));
    changed_.notify_all();
  }
  close(fd);
}

void ChildApp::read_events() {
  events_->set_read_timeout(std::chrono::minutes(1));
  events_->Get("/events?page=" + std::string(kPage), {{"Cookie", cookie()}}, [this](const char* data, size_t size) {
    std::lock_guard lock(mutex_);
    events_text_.append(data, size);
    changed_.notify_all();
    return true;
  });
  std::lock_guard lock(mutex_);
  stream_ended_ = true;
  changed_.notify_all();
}

// The condition runs with `mutex_` held, so it may read the texts directly but must not lock
// again; the result is its value at the end, false after 30 s without success.
bool ChildApp::wait_for(const std::function<bool()>& condition) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kLongestWait, condition);
}

std::string ChildApp::cookie() const { return "quillon_" + std::to_string(port_) + "=" + key_; }

std::optional<std::filesystem::path> vault_database_below(const std::filesystem::path& home) {
  std::error_code failure;
  // A folder that is missing or cannot be read sets `failure` instead of throwing, which ends the
  // search with none.
  for (std::filesystem::recursive_directory_iterator entry(home, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    if (entry->path().filename() == "primary.db") return entry->path();
  }
  return std::nullopt;
}

}  // namespace quillon::app::testing

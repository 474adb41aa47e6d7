/*
 * Starts child processes with posix_spawnp and collects their exit status. Both ways of starting
 * build a SpawnSetup from the argument vector and spawn from it. One then leaves the waiting to a
 * detached thread; the other reads the child's output through a pipe until it ends and then waits
 * itself. Errors come back as text.
 */
#include "platform/process.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quillon::platform {

namespace {

// posix_spawn's file actions and the argument array, released on every path.
class SpawnSetup {
 public:
  // Keeps pointers into the strings of `argv` and copies none of them, so `argv` must outlive this
  // object and stay unchanged until spawn() returns. The null pointer at the end marks the end of
  // the array for the child.
  explicit SpawnSetup(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    for (const auto& argument : argv) pointers_.push_back(const_cast<char*>(argument.c_str()));
    pointers_.push_back(nullptr);
  }
  ~SpawnSetup() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The child's standard output goes into `pipe_write`; the parent's read end stays out of it.
  void send_output_to(int pipe_write, int pipe_read) {
    // The actions run in this order in the child: the copy onto standard output must exist before
    // the original write end is closed.
    posix_spawn_file_actions_adddup2(&actions_, pipe_write, STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions_, pipe_read);
    posix_spawn_file_actions_addclose(&actions_, pipe_write);
  }

  std::expected<pid_t, std::string> spawn() {
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so errno is not consulted.
    const int error = posix_spawnp(&pid, pointers_.front(), &actions_, nullptr, pointers_.data(), environ);
    if (error != 0) return std::unexpected(fmt::format("cannot start {}: {}", pointers_.front(), std::strerror(error)));
    return pid;
  }

 private:
  posix_spawn_file_actions_t actions_;
  std::vector<char*> pointers_;
};

std::expected<int, std::string> wait_for_exit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(fmt::format("cannot wait for process {}: {}", pid, std::strerror(errno)));
  }
  // The shell's convention: a child ended by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  while (true) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count > 0) {
      out.append(buffer, static_cast<size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      return out;
    }
  }
}

}  // namespace

std::expected<void, std::string> start_program(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::unexpected("no program to start");
  SpawnSetup setup(argv);
  auto pid = setup.spawn();
  if (!pid) return std::unexpected(pid.error());
  // Without a wait, an ended child would stay a zombie as long as this process runs.
  std::thread([child = *pid] { (void)wait_for_exit(child); }).detach();
  return {};
}

std::expected<ProgramOutput, std::string> run_program(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::unexpected("no program to start");
  int pipe_ends[2];
  // Close-on-exec keeps the pipe out of children that other threads start meanwhile; one holding
  // the write end would delay the end of the output.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::unexpected(fmt::format("cannot make a pipe: {}", std::strerror(errno)));
  SpawnSetup setup(argv);
  setup.send_output_to(pipe_ends[1], pipe_ends[0]);
  auto pid = setup.spawn();
  // The parent's own write end must go before reading, or read_all would never see the end of the
  // pipe.
  close(pipe_ends[1]);
  if (!pid) {
    close(pipe_ends[0]);
    return std::unexpected(pid.error());
  }
  ProgramOutput output;
  // Read before waiting: a child that fills the pipe blocks until someone reads, and would never
  // exit.
  output.standard_output = read_all(pipe_ends[0]);
  close(pipe_ends[0]);
  auto exit_code = wait_for_exit(*pid);
  if (!exit_code) return std::unexpected(exit_code.error());
  output.exit_code = *exit_code;
  return output;
}

bool is_on_path(const std::string& program) {
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (true) {
    const auto colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // An empty entry means the current folder: "/usr/bin::/bin" tries /usr/bin, then ".", then
    // /bin.
    const auto candidate = std::filesystem::path(folder.empty() ? "." : folder) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace quillon::platform

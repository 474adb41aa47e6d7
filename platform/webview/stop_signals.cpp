/*
 * Turns SIGINT and SIGTERM into calls of a function on an ordinary thread. The constructor gives
 * the handler a pipe's write end and starts a thread that blocks on the read end; the byte it gets
 * tells it to call the function or to finish.
 */
#include "platform/webview/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quillon::webview {

namespace {

constexpr char kSignal = 's';
constexpr char kEnd = 'e';

// The write end of the current waiter's pipe, for the handler.
volatile std::sig_atomic_t signal_pipe = -1;

void on_stop_signal(int) {
  // The write may change errno under the code the signal interrupted.
  const int saved_errno = errno;
  const char byte = kSignal;
  (void)!write(signal_pipe, &byte, 1);
  errno = saved_errno;
}

void set_handler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

StopSignalWaiter::StopSignalWaiter(std::function<void()> on_signal) {
  if (pipe2(pipe_, O_CLOEXEC) != 0) return;
  // Set before the handlers are installed, so they find a real descriptor.
  signal_pipe = pipe_[1];
  set_handler(SIGPIPE, SIG_IGN);
  set_handler(SIGINT, on_stop_signal);
  set_handler(SIGTERM, on_stop_signal);
  reader_ = std::thread([read_end = pipe_[0], on_signal = std::move(on_signal)] {
    char byte = 0;
    while (true) {
      const ssize_t count = read(read_end, &byte, 1);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0 || byte == kEnd) return;
      on_signal();
    }
  });
}

StopSignalWaiter::~StopSignalWaiter() {
  if (!reader_.joinable()) return;
  set_handler(SIGINT, SIG_DFL);
  set_handler(SIGTERM, SIG_DFL);
  signal_pipe = -1;
  const char byte = kEnd;
  (void)!write(pipe_[1], &byte, 1);
  // The thread reads the pipe until it ends, so closing comes after the join.
  reader_.join();
  close(pipe_[0]);
  close(pipe_[1]);
}

}  // namespace quillon::webview

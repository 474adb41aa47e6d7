#pragma once
// SIGINT and SIGTERM end the event loop the way closing the window does. The handler only writes
// one byte to a pipe; a thread of ours reads it and does the rest outside signal context. (Blocking
// the signals for sigwait would not do: libraries start threads of their own before main.)

#include <functional>
#include <thread>

namespace quillon::webview {

// Calls `on_signal` when SIGINT or SIGTERM arrives, for as long as it lives. One at a time. Also
// ignores SIGPIPE: a page that goes away in the middle of an answer must not end the process.
class StopSignalWaiter {
 public:
  explicit StopSignalWaiter(std::function<void()> on_signal);
  ~StopSignalWaiter();
  StopSignalWaiter(const StopSignalWaiter&) = delete;
  StopSignalWaiter& operator=(const StopSignalWaiter&) = delete;

 private:
  int pipe_[2] = {-1, -1};
  std::thread reader_;
};

}  // namespace quillon::webview

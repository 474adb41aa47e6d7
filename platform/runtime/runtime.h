#pragma once
// The multi-threaded asynchronous runtime: detached tasks for the asynchronous commands and the
// background work, and blocking jobs whose result the caller waits for.
//
// Tasks here block (on the network, a dialog, a pause of minutes), so a fixed number of threads
// could be used up by long waits and starve a short task behind them. The pool therefore starts
// another thread whenever a task would otherwise wait for a free one; threads stay for reuse.

#include "platform/runtime/one_shot.h"
#include "platform/runtime/task.h"

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <type_traits>
#include <utility>

namespace quillon::runtime {

class Runtime {
 public:
  Runtime();
  // Shuts down without waiting for running tasks.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Starts `task` on a worker thread. After shutdown the task is dropped unstarted.
  void spawn(Task task);
  Spawner spawner();

  // Runs `job` on a worker and waits for what it returns; ChannelClosed when the runtime dropped
  // it unstarted (it was shut down).
  template <class Job>
  std::expected<std::invoke_result_t<Job>, ChannelClosed> run_blocking(Job job) {
    using Result = std::invoke_result_t<Job>;
    auto [sender, receiver] = one_shot<Result>();
    spawn([job = std::move(job), sender = std::move(sender)]() mutable { sender.send(job()); });
    return receiver.receive();
  }

  // Stops taking tasks, drops the ones not yet started, and waits up to `grace` (through the
  // core's clock) for the running ones. True when none is still running. Threads still running
  // a task are left to it; they hold nothing of this object.
  bool shutdown(std::chrono::nanoseconds grace);

  // Worker threads started so far.
  std::size_t thread_count() const;

  // Shared with the worker threads, which may outlive this object after a shutdown.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quillon::runtime

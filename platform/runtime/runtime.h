#pragma once
// The multi-threaded asynchronous runtime: detached tasks for the asynchronous commands and the
// background work, and blocking jobs for long waits that a task starts and awaits (the Google
// sign-in, the chunked finance download of a synchronisation).
//
// Both are bounded pools of threads started once (worker_pool.h): a burst of calls queues, and the
// threads and memory stay at their idle level. Tasks wait on blocking jobs, jobs never wait on a
// task or another job, and the answer sender waits on its tasks from a thread of its own: so the
// waits never close a circle, and every queued task runs once the ones before it have. The task
// pool is wide, since most tasks spend their time waiting on the network or a pause; a task only
// queues when that many run at once.

#include "platform/runtime/one_shot.h"
#include "platform/runtime/task.h"
#include "platform/runtime/worker_pool.h"

#include <chrono>
#include <cstddef>
#include <expected>
#include <type_traits>
#include <utility>

namespace quillon::runtime {

struct RuntimeOptions {
  std::size_t task_workers = default_task_workers();
  std::size_t blocking_workers = default_blocking_workers();

  // Four per core, at least 16.
  static std::size_t default_task_workers();
  static std::size_t default_blocking_workers();
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  // Shuts down without waiting for running tasks.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Queues `task` for the task pool. After shutdown the task is dropped unstarted.
  void spawn(Task task);
  Spawner spawner();
  // The same for the blocking pool: a job that may wait long and that a task awaits.
  Spawner blocking_spawner();

  // Runs `job` on the blocking pool and waits for what it returns; ChannelClosed when the runtime
  // dropped it unstarted (it was shut down).
  template <class Job>
  std::expected<std::invoke_result_t<Job>, ChannelClosed> run_blocking(Job job) {
    using Result = std::invoke_result_t<Job>;
    auto [sender, receiver] = one_shot<Result>();
    blocking_.spawn([job = std::move(job), sender = std::move(sender)]() mutable { sender.send(job()); });
    return receiver.receive();
  }

  // Stops taking tasks and jobs, drops the ones not yet started, and waits up to `grace` (through
  // the core's clock) for the running ones. True when none is still running. Threads still running
  // are left to their work; they hold nothing of this object.
  bool shutdown(std::chrono::nanoseconds grace);

  // Worker threads of both pools alive.
  std::size_t thread_count() const;

 private:
  WorkerPool tasks_;
  WorkerPool blocking_;
};

}  // namespace quillon::runtime

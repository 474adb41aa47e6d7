#pragma once
// A fixed number of worker threads that run tasks from one queue, in the order they came. The
// threads are started with the pool and kept until it stops, so that a burst of tasks waits in the
// queue instead of starting threads (and their stacks and allocator arenas) that stay behind.
//
// A task that waits for another task of the same pool can wait for ever once every worker does the
// same; what a task waits for therefore runs on another pool (see runtime.h).

#include "core/time/cancel_flag.h"
#include "platform/runtime/task.h"

#include <cstddef>
#include <memory>

namespace quillon::runtime {

class WorkerPool {
 public:
  // At least one worker.
  explicit WorkerPool(std::size_t workers);
  // Stops without waiting for running tasks.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task`; after stop() it is dropped unrun.
  void spawn(Task task);
  Spawner spawner();

  // Stops taking tasks and drops the queued ones. The flag answered is set once no task runs any
  // more. Workers still running a task are left to it: they hold nothing of this object.
  std::shared_ptr<const time::CancelFlag> stop();

  // Worker threads alive.
  std::size_t thread_count() const;

  // Shared with the worker threads, which may outlive this object after a stop.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quillon::runtime

/*
 * Runs queued tasks on detached threads that share one State with the pool and its spawners. A
 * spawn queues a task and wakes one worker, which runs it with the mutex released. Stopping
 * empties the queue and wakes all workers, and a flag reports when the last running task is over.
 */
#include "platform/runtime/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quillon::runtime {

struct WorkerPool::State {
  std::mutex mutex;
  std::condition_variable work_arrived;
  std::deque<Task> queue;
  std::size_t running = 0;
  std::size_t threads = 0;
  bool stopping = false;
  // Set when no task runs after the stop began.
  std::shared_ptr<time::CancelFlag> all_ended = std::make_shared<time::CancelFlag>();
};

namespace {

void work(const std::shared_ptr<WorkerPool::State>& state) {
  std::unique_lock lock(state->mutex);
  while (true) {
    state->work_arrived.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
    // Checked before the queue, so no task starts after the stop.
    if (state->stopping) break;
    Task task = std::move(state->queue.front());
    state->queue.pop_front();
    ++state->running;
    lock.unlock();
    task();
    // Released before the count drops: what the task owns (a call's reply) may answer as it goes.
    task = nullptr;
    lock.lock();
    --state->running;
    if (state->stopping && state->running == 0) state->all_ended->set();
  }
  --state->threads;
}

void spawn_on(const std::shared_ptr<WorkerPool::State>& state, Task task) {
  {
    std::lock_guard lock(state->mutex);
    // The refused task is destroyed with the parameter, after the guard has released the mutex.
    if (state->stopping) return;
    state->queue.push_back(std::move(task));
  }
  state->work_arrived.notify_one();
}

}  // namespace

WorkerPool::WorkerPool(std::size_t workers) : state_(std::make_shared<State>()) {
  workers = std::max<std::size_t>(workers, 1);
  // Held through the loop, so a new worker cannot go on before all threads are counted.
  std::lock_guard lock(state_->mutex);
  for (std::size_t i = 0; i < workers; ++i) {
    std::thread([state = state_] { work(state); }).detach();
    ++state_->threads;
  }
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::spawn(Task task) { spawn_on(state_, std::move(task)); }

Spawner WorkerPool::spawner() {
  // Holds the state and not the pool, so a spawner may outlive the pool; its tasks are then
  // dropped.
  return [state = state_](Task task) { spawn_on(state, std::move(task)); };
}

std::shared_ptr<const time::CancelFlag> WorkerPool::stop() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    dropped.swap(state_->queue);
    // With nothing running, no worker would set the flag; otherwise the last one to finish does.
    if (state_->running == 0) state_->all_ended->set();
  }
  state_->work_arrived.notify_all();
  // Dropped outside the lock: a task's destructor may answer or spawn.
  dropped.clear();
  return state_->all_ended;
}

std::size_t WorkerPool::thread_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads;
}

}  // namespace quillon::runtime

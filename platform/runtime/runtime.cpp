#include "platform/runtime/runtime.h"

#include "core/time/cancel_flag.h"
#include "core/time/clock.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quillon::runtime {

struct Runtime::State {
  std::mutex mutex;
  std::condition_variable work_arrived;
  std::deque<Task> queue;
  std::size_t idle = 0;
  std::size_t running = 0;
  std::size_t threads = 0;
  bool stopping = false;
  // Set when the last running task ends after shutdown began; shutdown's grace waits on it.
  time::CancelFlag all_ended;
};

namespace {

void work(const std::shared_ptr<Runtime::State>& state);

void spawn_on(const std::shared_ptr<Runtime::State>& state, Task task) {
  std::unique_lock lock(state->mutex);
  if (state->stopping) return;
  state->queue.push_back(std::move(task));
  if (state->queue.size() <= state->idle) {
    lock.unlock();
    state->work_arrived.notify_one();
    return;
  }
  ++state->threads;
  lock.unlock();
  std::thread([state] { work(state); }).detach();
}

}  // namespace

Runtime::Runtime() : state_(std::make_shared<State>()) {}

Runtime::~Runtime() { shutdown(std::chrono::nanoseconds::zero()); }

void Runtime::spawn(Task task) { spawn_on(state_, std::move(task)); }

Spawner Runtime::spawner() {
  return [state = state_](Task task) { spawn_on(state, std::move(task)); };
}

bool Runtime::shutdown(std::chrono::nanoseconds grace) {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    dropped.swap(state_->queue);
    if (state_->running == 0) state_->all_ended.set();
  }
  state_->work_arrived.notify_all();
  // Dropped outside the lock: a task's destructor may answer or spawn.
  dropped.clear();
  if (!state_->all_ended.is_set() && grace > std::chrono::nanoseconds::zero()) {
    time::active_clock().pause(grace, state_->all_ended);
  }
  return state_->all_ended.is_set();
}

std::size_t Runtime::thread_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads;
}

namespace {

void work(const std::shared_ptr<Runtime::State>& state) {
  std::unique_lock lock(state->mutex);
  while (true) {
    ++state->idle;
    state->work_arrived.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
    --state->idle;
    if (state->stopping) break;
    Task task = std::move(state->queue.front());
    state->queue.pop_front();
    ++state->running;
    lock.unlock();
    task();
    task = nullptr;
    lock.lock();
    --state->running;
    if (state->stopping && state->running == 0) state->all_ended.set();
  }
  --state->threads;
}

}  // namespace

}  // namespace quillon::runtime

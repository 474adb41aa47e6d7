#include "platform/webview/connection_workers.h"

#include <algorithm>

namespace quillon::webview {

ConnectionWorkers::ConnectionWorkers(std::size_t steady, std::size_t largest, std::chrono::nanoseconds linger)
    : steady_(std::max<std::size_t>(steady, 1)), largest_(std::max(largest, steady_)), linger_(linger) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < steady_; ++i) start_thread();
}

ConnectionWorkers::~ConnectionWorkers() { shutdown(); }

void ConnectionWorkers::start_thread() {
  threads_.emplace_front();
  // Counted as waiting from now: it takes a job as soon as it runs.
  ++idle_;
  const auto self = threads_.begin();
  *self = std::thread([this, self] { work(self); });
}

void ConnectionWorkers::enqueue(std::function<void()> job) {
  join_ended();
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // A thread that waits takes one job; when the jobs outnumber them, one more thread is needed.
    if (jobs_.size() > idle_ && threads_.size() < largest_ && !stopping_) start_thread();
  }
  changed_.notify_one();
}

void ConnectionWorkers::work(Threads::iterator self) {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto has_work = [this] { return !jobs_.empty() || stopping_; };
    // Whether this thread is one too many is asked again when its linger is over: the threads of a
    // burst all begin to linger while they outnumber the kept ones, and only those that still do
    // may end.
    bool one_too_many = false;
    while (!has_work() && !one_too_many) {
      if (threads_.size() <= steady_) {
        changed_.wait(lock);
        continue;
      }
      ++lingering_;
      one_too_many = !changed_.wait_for(lock, linger_, has_work) && threads_.size() > steady_;
      --lingering_;
    }
    --idle_;
    if (jobs_.empty()) break;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
    ++idle_;
  }
  ended_.splice(ended_.end(), threads_, self);
  changed_.notify_all();
}

void ConnectionWorkers::join_ended() {
  Threads ended;
  {
    std::lock_guard lock(mutex_);
    ended.splice(ended.end(), ended_);
  }
  for (auto& thread : ended) thread.join();
}

void ConnectionWorkers::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty() && ended_.empty()) return;
    stopping_ = true;
  }
  changed_.notify_all();
  for (;;) {
    join_ended();
    std::unique_lock lock(mutex_);
    if (threads_.empty()) break;
    changed_.wait(lock, [this] { return !ended_.empty() || threads_.empty(); });
  }
  join_ended();
}

std::size_t ConnectionWorkers::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

std::size_t ConnectionWorkers::lingering() const {
  std::lock_guard lock(mutex_);
  return lingering_;
}

}  // namespace quillon::webview

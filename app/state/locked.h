#pragma once
// A value behind its own mutex, for the parts of the shared state that change while commands run.
// The lock is held only inside these calls, so nobody can keep it while emitting, writing JSON or
// waiting.

#include <mutex>
#include <utility>

namespace quillon::app {

template <class T>
class Locked {
 public:
  Locked() = default;
  explicit Locked(T value) : value_(std::move(value)) {}
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

  T copy() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  void replace(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

  // Runs `work(value)` under the lock and returns what it returns; keep it to reading and
  // assigning fields.
  template <class Work>
  decltype(auto) with(Work&& work) {
    std::lock_guard lock(mutex_);
    return std::forward<Work>(work)(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace quillon::app

#pragma once
// A request to stop long work: an atomic boolean that the work tests between steps and that wakes
// every pause waiting on it the moment it is set.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace quillon::time {

class CancelFlag {
 public:
  CancelFlag() = default;
  // A flag that also counts as set while any of `follows` is (a task's own stop beside the user's
  // cancel). A wait on it sees a followed flag within a few milliseconds, not at once.
  explicit CancelFlag(std::vector<std::shared_ptr<const CancelFlag>> follows);
  CancelFlag(const CancelFlag&) = delete;
  CancelFlag& operator=(const CancelFlag&) = delete;

  // Sets the flag and wakes every wait on it; returns whether it was set already.
  bool set();
  // Lowers the flag, as work does when it starts.
  void clear();
  bool is_set() const;

  // Waits until the flag is set or `timeout` has passed on the monotonic clock; true when set.
  // Returns at once when the flag is set already.
  bool wait_for(std::chrono::nanoseconds timeout) const;

 private:
  std::atomic<bool> set_{false};
  std::vector<std::shared_ptr<const CancelFlag>> follows_;
  // Only for waking waits; the flag itself never needs the lock.
  mutable std::mutex wake_mutex_;
  mutable std::condition_variable woken_;
};

}  // namespace quillon::time

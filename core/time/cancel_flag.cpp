#include "core/time/cancel_flag.h"

#include <algorithm>

namespace quillon::time {
namespace {

// now + timeout without overflowing for "wait for ever" timeouts.
std::chrono::steady_clock::time_point deadline_after(std::chrono::nanoseconds timeout) {
  const auto now = std::chrono::steady_clock::now();
  const auto room = std::chrono::steady_clock::time_point::max() - now;
  return timeout >= room ? std::chrono::steady_clock::time_point::max() : now + timeout;
}

// How often a wait looks at the flags it follows, which do not wake it.
constexpr std::chrono::milliseconds follow_slice{5};

}  // namespace

CancelFlag::CancelFlag(std::vector<std::shared_ptr<const CancelFlag>> follows) : follows_(std::move(follows)) {}

bool CancelFlag::set() {
  const bool was_set = set_.exchange(true, std::memory_order_seq_cst);
  // Taking the lock orders this wake-up after any waiter's test of the flag, so none misses it.
  { const std::lock_guard lock{wake_mutex_}; }
  woken_.notify_all();
  return was_set;
}

void CancelFlag::clear() { set_.store(false, std::memory_order_seq_cst); }

bool CancelFlag::is_set() const {
  if (set_.load(std::memory_order_seq_cst)) return true;
  for (const auto& followed : follows_) {
    if (followed && followed->is_set()) return true;
  }
  return false;
}

bool CancelFlag::wait_for(std::chrono::nanoseconds timeout) const {
  const auto deadline = deadline_after(timeout);
  std::unique_lock lock{wake_mutex_};
  if (follows_.empty()) return woken_.wait_until(lock, deadline, [this] { return is_set(); });
  while (!is_set()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    woken_.wait_until(lock, std::min(deadline, now + follow_slice));
  }
  return true;
}

}  // namespace quillon::time

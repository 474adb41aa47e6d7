/*
 * Joins two worker pools, one for tasks and one for blocking jobs, and stops them together.
 * Spawning passes straight to the pool concerned.
 */
#include "platform/runtime/runtime.h"

#include "core/time/clock.h"

#include <algorithm>
#include <thread>

namespace quillon::runtime {

std::size_t RuntimeOptions::default_task_workers() {
  // hardware_concurrency() may answer 0 when the count is unknown, which gives 16; 8 cores give
  // 32.
  return std::max<std::size_t>(16, 4 * std::size_t{std::thread::hardware_concurrency()});
}

// The sign-in (one at a time: it holds the redirect port) and one synchronisation's download.
std::size_t RuntimeOptions::default_blocking_workers() { return 4; }

Runtime::Runtime(RuntimeOptions options) : tasks_(options.task_workers), blocking_(options.blocking_workers) {}

Runtime::~Runtime() { shutdown(std::chrono::nanoseconds::zero()); }

void Runtime::spawn(Task task) { tasks_.spawn(std::move(task)); }

Spawner Runtime::spawner() { return tasks_.spawner(); }

Spawner Runtime::blocking_spawner() { return blocking_.spawner(); }

bool Runtime::shutdown(std::chrono::nanoseconds grace) {
  // Both pools stop before either is waited for, so their running work ends side by side.
  const auto tasks_ended = tasks_.stop();
  const auto jobs_ended = blocking_.stop();
  auto& clock = time::active_clock();
  const auto deadline = clock.monotonic_now() + grace;
  for (const auto& ended : {tasks_ended, jobs_ended}) {
    // One deadline serves both waits: with a grace of 5 s, 3 s spent on the tasks leave 2 s for
    // the jobs. A grace of zero never pauses.
    const auto left = deadline - clock.monotonic_now();
    if (!ended->is_set() && left > std::chrono::nanoseconds::zero()) clock.pause(left, *ended);
  }
  return tasks_ended->is_set() && jobs_ended->is_set();
}

std::size_t Runtime::thread_count() const { return tasks_.thread_count() + blocking_.thread_count(); }

}  // namespace quillon::runtime

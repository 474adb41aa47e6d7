/*
 * Checks the thread pool and the one-value channel. Tasks are held on cancel flags, so the tests
 * decide when they end, and shared pointers keep those flags and counters alive for them.
 */
#include "platform/runtime/one_shot.h"
#include "platform/runtime/runtime.h"
#include "tests/platform/support/running_shell.h"

#include "core/time/cancel_flag.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

using namespace quillon;
using namespace std::chrono_literals;

TEST(Runtime, ATaskThatBlocksDoesNotHoldUpTheOthers) {
  runtime::Runtime pool;
  // Shared with the tasks, which may still be leaving their wait when the test ends.
  auto release = std::make_shared<time::CancelFlag>();
  auto waiting = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < 40; ++i) {
    pool.spawn([release, waiting] {
      ++*waiting;
      release->wait_for(1min);
    });
  }
  // Forty blocked tasks, and a forty-first still runs.
  ASSERT_TRUE(quillon::testing::eventually([&] { return *waiting == 40; }));
  EXPECT_EQ(pool.run_blocking([] { return 41; }), 41);
  // Forty threads are held by the waiting tasks, and the job that just ran needed one more.
  EXPECT_GE(pool.thread_count(), 41u);
  release->set();
  EXPECT_TRUE(pool.shutdown(1min));
}

TEST(Runtime, ShutdownDropsWhatDidNotStartAndLetsRunningTasksGo) {
  runtime::Runtime pool;
  auto started = std::make_shared<time::CancelFlag>();
  auto release = std::make_shared<time::CancelFlag>();
  auto spawn = pool.spawner();
  spawn([started, release] {
    started->set();
    release->wait_for(1min);
  });
  ASSERT_TRUE(started->wait_for(1min));
  // A zero limit does not wait, so the held task makes the result false.
  EXPECT_FALSE(pool.shutdown(0ns)) << "one task is still running";

  // After the shutdown nothing starts, and what a dropped task owns is released unrun.
  auto owned = std::make_shared<int>(1);
  std::weak_ptr<int> watch = owned;
  bool ran = false;
  // The lambda holds the only strong reference, so watch expires only if the dropped task is
  // destroyed, not merely kept unrun.
  spawn([owned = std::move(owned), &ran] { ran = true; });
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(ran);
  EXPECT_EQ(pool.run_blocking([] { return 1; }).error().text, runtime::ChannelClosed::text);
  release->set();
}

TEST(OneShot, CarriesOneValueOrTellsThatTheSenderWentAway) {
  auto [sender, receiver] = runtime::one_shot<std::string>();
  // The thread has ended before receive() is called, so the channel itself must keep the value.
  std::thread([sender = std::move(sender)]() mutable { sender.send("folder"); }).join();
  EXPECT_EQ(receiver.receive(), "folder");

  auto [dropped, waiting] = runtime::one_shot<std::string>();
  { auto gone = std::move(dropped); }
  EXPECT_FALSE(waiting.receive());
}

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

TEST(Runtime, ABurstQueuesOnTheWorkersItHas) {
  runtime::Runtime pool({.task_workers = 4, .blocking_workers = 2});
  const std::size_t idle_threads = pool.thread_count();
  EXPECT_EQ(idle_threads, 6u);
  // Shared with the tasks, which may still be leaving their wait when the test ends.
  auto release = std::make_shared<time::CancelFlag>();
  auto started = std::make_shared<std::atomic<int>>(0);
  auto done = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < 300; ++i) {
    pool.spawn([release, started, done] {
      ++*started;
      release->wait_for(1min);
      ++*done;
    });
  }
  ASSERT_TRUE(quillon::testing::eventually([&] { return *started == 4; }));
  EXPECT_EQ(pool.thread_count(), idle_threads) << "no thread is started for a burst";
  // A blocking job still runs while every task worker waits.
  EXPECT_EQ(pool.run_blocking([] { return 41; }), 41);
  release->set();
  ASSERT_TRUE(quillon::testing::eventually([&] { return *done == 300; }));
  EXPECT_EQ(pool.thread_count(), idle_threads);
  EXPECT_TRUE(pool.shutdown(1min));
}

TEST(Runtime, TasksThatAwaitTheirJobsEndEvenWhenEveryWorkerAwaitsOne) {
  // More waiting tasks than workers of either pool, each awaiting a job it starts, as a
  // synchronisation awaits its finance download and a Google command its sign-in.
  runtime::Runtime pool({.task_workers = 2, .blocking_workers = 1});
  auto jobs = pool.blocking_spawner();
  auto answered = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < 8; ++i) {
    pool.spawn([jobs, answered, i] {
      auto [sender, receiver] = runtime::one_shot<int>();
      jobs([sender = std::move(sender), i]() mutable { sender.send(i); });
      if (receiver.receive() == i) ++*answered;
    });
  }
  ASSERT_TRUE(quillon::testing::eventually([&] { return *answered == 8; }));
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
  EXPECT_FALSE(pool.shutdown(0ns)) << "one task is still running";

  // After the shutdown nothing starts, and what a dropped task owns is released unrun.
  auto owned = std::make_shared<int>(1);
  std::weak_ptr<int> watch = owned;
  bool ran = false;
  spawn([owned = std::move(owned), &ran] { ran = true; });
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(ran);
  EXPECT_EQ(pool.run_blocking([] { return 1; }).error().text, runtime::ChannelClosed::text);
  release->set();
}

TEST(OneShot, CarriesOneValueOrTellsThatTheSenderWentAway) {
  auto [sender, receiver] = runtime::one_shot<std::string>();
  std::thread([sender = std::move(sender)]() mutable { sender.send("folder"); }).join();
  EXPECT_EQ(receiver.receive(), "folder");

  auto [dropped, waiting] = runtime::one_shot<std::string>();
  { auto gone = std::move(dropped); }
  EXPECT_FALSE(waiting.receive());
}

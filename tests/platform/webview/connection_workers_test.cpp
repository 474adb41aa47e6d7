// The threads of the loopback server's connections: a burst beyond the kept threads gets threads of
// its own, and once it is over the kept ones stay.
#include "platform/webview/connection_workers.h"

#include "core/time/cancel_flag.h"
#include "tests/platform/support/running_shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

using namespace quillon;
using namespace quillon::webview;
using quillon::testing::eventually;

TEST(ConnectionWorkers, AfterABurstTheKeptThreadsStay) {
  constexpr std::size_t kept = 2;
  constexpr int burst = 6;
  ConnectionWorkers workers(kept, 16, std::chrono::milliseconds(1));
  std::atomic<int> running{0};
  std::atomic<int> finished{0};
  for (int round = 0; round < 2; ++round) {
    running = 0;
    finished = 0;
    auto released = std::make_shared<time::CancelFlag>();
    for (int i = 0; i < burst; ++i) {
      workers.enqueue([&, released] {
        ++running;
        released->wait_for(std::chrono::seconds(30));
        ++finished;
      });
    }
    ASSERT_TRUE(eventually([&] { return running == burst; })) << "each connection of the burst got a thread";
    EXPECT_EQ(workers.thread_count(), static_cast<std::size_t>(burst));
    released->set();
    // Every thread that lingered has either ended or found that it is one of the kept ones.
    EXPECT_TRUE(eventually(
        [&] { return finished == burst && workers.lingering() == 0 && workers.thread_count() == kept; }))
        << round << ": " << workers.thread_count() << " threads, " << workers.lingering() << " lingering";
  }
}

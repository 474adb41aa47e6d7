// The synchronisations' one guard: the refusals in their order and what they leave alone, exactly
// one of two starts together, and the status each end leaves.

#include "app/sync/run_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "core/time/fake_clock.h"

namespace quillon::app {
namespace {

using namespace std::chrono;

AppStatus connected_idle() {
  AppStatus status;
  status.wildberries_connected = true;
  status.message = "idle";
  return status;
}

TEST(SyncRunGuard, RefusalsLeaveEverythingAsItWas) {
  struct Case {
    const char* name;
    bool connected;
    bool syncing;
    std::string_view refusal;
  };
  const Case cases[] = {
      {"a run goes on", true, true, sync_already_running_text},
      {"a run goes on, not connected", false, true, sync_already_running_text},
      {"not connected", false, false, wildberries_not_connected_text},
  };
  for (const Case& c : cases) {
    AppState state;
    AppStatus status = connected_idle();
    status.wildberries_connected = c.connected;
    status.is_syncing = c.syncing;
    state.app_status.replace(status);
    state.sync_cancel->set();
    const auto run = SyncRunGuard::begin(state, "Синхронизация a — b...");
    ASSERT_FALSE(run.has_value()) << c.name;
    EXPECT_EQ(run.error(), c.refusal) << c.name;
    const AppStatus after = state.app_status.copy();
    EXPECT_EQ(after.is_syncing, c.syncing) << c.name;
    EXPECT_EQ(after.message, "idle") << c.name;
    EXPECT_TRUE(state.sync_cancel->is_set()) << c.name;
  }
}

TEST(SyncRunGuard, OfTwoStartsTogetherExactlyOneRuns) {
  for (int round = 0; round < 20; ++round) {
    AppState state;
    state.app_status.replace(connected_idle());
    std::atomic<int> started{0};
    std::vector<std::optional<SyncRunGuard>> runs(2);
    std::vector<std::thread> threads;
    for (auto& slot : runs) {
      threads.emplace_back([&] {
        auto run = SyncRunGuard::begin(state, "running");
        if (run) {
          ++started;
          slot.emplace(std::move(*run));
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(started.load(), 1);
    EXPECT_TRUE(state.app_status.copy().is_syncing);
  }
}

TEST(SyncRunGuard, EachEndClearsTheFlag) {
  time::FakeClock clock{time::UtcInstant{sys_days{2024y / 5 / 15}} + 21h + 30min, hours{3}};
  const time::ScopedClock scoped{clock};
  AppState state;
  state.app_status.replace(connected_idle());

  auto failed = SyncRunGuard::begin(state, "Синхронизация 2024-05-14 — 2024-05-14...").value();
  EXPECT_EQ(state.app_status.copy().message, "Синхронизация 2024-05-14 — 2024-05-14...");
  failed.end_failed("boom");
  AppStatus status = state.app_status.copy();
  EXPECT_FALSE(status.is_syncing);
  EXPECT_EQ(status.message, "❌ Ошибка: boom");
  EXPECT_EQ(status.last_sync, std::nullopt);

  SyncRunGuard::begin(state, "running").value().end("done", true);
  status = state.app_status.copy();
  EXPECT_FALSE(status.is_syncing);
  EXPECT_EQ(status.message, "done");
  EXPECT_EQ(status.last_sync, "2024-05-16 00:30:00");

  { auto abandoned = SyncRunGuard::begin(state, "running").value(); }
  EXPECT_FALSE(state.app_status.copy().is_syncing);
  EXPECT_EQ(state.app_status.copy().message, "running");
}

}  // namespace
}  // namespace quillon::app

// The synchronisations' one guard: the refusals in their order and what they leave alone, exactly
// one of two starts together, the status each end leaves, and the cabinet wipe, which takes the
// guard from its side: a run and a wipe side by side never leave a wiped vault holding the run's rows.

#include "app/sync/run_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "app/commands/wipe_cabinet.h"
#include "core/time/fake_clock.h"
#include "tests/app/support/wipe_beside_run_support.h"

namespace quillon::app {
namespace {

using namespace std::chrono;

constexpr std::string_view wipe_running = "Идёт удаление данных кабинета — синхронизация недоступна до его окончания.";
constexpr std::string_view wipe_during_sync =
    "Идёт синхронизация — удалить данные кабинета можно после её окончания или отмены.";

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
    bool wiping;
    std::string_view refusal;
  };
  const Case cases[] = {
      {"a run goes on", true, true, false, sync::sync_already_running_text},
      {"a run goes on, not connected", false, true, false, sync::sync_already_running_text},
      {"the cabinet wipe works", true, false, true, wipe_running},
      {"not connected", false, false, false, sync::wildberries_not_connected_text},
  };
  for (const Case& c : cases) {
    AppState state;
    AppStatus status = connected_idle();
    status.wildberries_connected = c.connected;
    status.is_syncing = c.syncing;
    if (c.wiping) status.cabinet_rewrite = CabinetRewrite::wipe;
    state.app_status.replace(status);
    state.sync_cancel->set();
    const auto run = sync::SyncRunGuard::begin(state, "Синхронизация a — b...");
    ASSERT_FALSE(run.has_value()) << c.name;
    EXPECT_EQ(run.error(), c.refusal) << c.name;
    const AppStatus after = state.app_status.copy();
    EXPECT_EQ(after.is_syncing, c.syncing) << c.name;
    EXPECT_EQ(after.cabinet_rewrite.has_value(), c.wiping) << c.name;
    EXPECT_EQ(after.message, "idle") << c.name;
    EXPECT_TRUE(state.sync_cancel->is_set()) << c.name;
  }
}

TEST(SyncRunGuard, OfTwoStartsTogetherExactlyOneRuns) {
  for (int round = 0; round < 20; ++round) {
    AppState state;
    state.app_status.replace(connected_idle());
    std::atomic<int> started{0};
    std::vector<std::optional<sync::SyncRunGuard>> runs(2);
    std::vector<std::thread> threads;
    for (auto& slot : runs) {
      threads.emplace_back([&] {
        auto run = sync::SyncRunGuard::begin(state, "running");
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

  auto failed = sync::SyncRunGuard::begin(state, "Синхронизация 2024-05-14 — 2024-05-14...").value();
  EXPECT_EQ(state.app_status.copy().message, "Синхронизация 2024-05-14 — 2024-05-14...");
  failed.end_failed("boom");
  AppStatus status = state.app_status.copy();
  EXPECT_FALSE(status.is_syncing);
  EXPECT_EQ(status.message, "❌ Ошибка: boom");
  EXPECT_EQ(status.last_sync, std::nullopt);

  sync::SyncRunGuard::begin(state, "running").value().end("done", true);
  status = state.app_status.copy();
  EXPECT_FALSE(status.is_syncing);
  EXPECT_EQ(status.message, "done");
  EXPECT_EQ(status.last_sync, "2024-05-16 00:30:00");

  { auto abandoned = sync::SyncRunGuard::begin(state, "running").value(); }
  EXPECT_FALSE(state.app_status.copy().is_syncing);
  EXPECT_EQ(state.app_status.copy().message, "running");
}

class RunBesideWipe : public testing::WipeBesideRunTest {
 protected:
  // What a run of a day leaves in the vault: its row in the log and its day's tables.
  std::int64_t run_rows() {
    return integer("SELECT (SELECT count(*) FROM sync_log) + (SELECT count(*) FROM analytics) + "
                   "(SELECT count(*) FROM stocks_products) + (SELECT count(*) FROM financial_reports)");
  }
};

TEST_F(RunBesideWipe, AWipeWhileARunGoesOnIsRefusedAndTheRunsRowsStay) {
  std::optional<webview::Answer> during;
  const testing::ScopedPasses passes{{[&](const RangePassContext&) { during = wipe(); }, {}}};
  EXPECT_EQ(sync("2024-05-14", "2024-05-14", "[true]").body, "\"OK\"");
  ASSERT_TRUE(during);
  EXPECT_FALSE(during->ok);
  EXPECT_EQ(during->body, wipe_during_sync);
  EXPECT_GT(run_rows(), 0);
  EXPECT_EQ(rows("SELECT status FROM sync_log"), std::vector<std::string>{"success"});
  EXPECT_TRUE(status().wildberries_connected);
}

// The wipe holds the guard from its start: here it waits for the database, which the test holds.
TEST_F(RunBesideWipe, NoRunStartsWhileTheWipeWorks) {
  std::optional<webview::Answer> wiped;
  while_waiting_for_database([&] { wiped = wipe(); }, [&] { return status().cabinet_rewrite.has_value(); }, [&](bool) {
    EXPECT_EQ(sync::SyncRunGuard::begin(*state_, "Синхронизация 2024-05-14 — 2024-05-14...").error(),
              wipe_running);
    EXPECT_EQ(harness_.invoke("sync_data", R"({"loadSizes":false})").body, wipe_running);
  });
  ASSERT_TRUE(wiped);
  EXPECT_TRUE(wiped->ok) << wiped->body;
  EXPECT_FALSE(status().is_syncing);
  EXPECT_FALSE(status().cabinet_rewrite);
  EXPECT_EQ(sync("2024-05-14", "2024-05-14").body, sync::wildberries_not_connected_text);
}

// Started together, in whichever order they meet the guard: the wipe refused and the run's rows
// kept, or the run refused (or through before the wipe began) and the vault wiped.
TEST_F(RunBesideWipe, StartedTogetherNeverAWipedVaultHoldsTheRunsRows) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const auto [wiped, ran] = wipe_beside([&] { return sync("2024-05-14", "2024-05-14"); });
    if (wiped.ok) {
      EXPECT_EQ(run_rows(), 0) << ran.body;
      EXPECT_FALSE(status().wildberries_connected);
    } else {
      EXPECT_EQ(wiped.body, wipe_during_sync);
      EXPECT_EQ(ran.body, "\"OK\"");
      EXPECT_EQ(rows("SELECT status FROM sync_log"), std::vector<std::string>{"success"});
    }
  }
}

}  // namespace
}  // namespace quillon::app

// get_status and cancel_sync, answered by the dispatcher itself.

#include <gtest/gtest.h>

#include <chrono>

#include "app/state/start_status.h"
#include "tests/app/support/invoke_harness.h"

namespace quillon::app {
namespace {

using testing::InvokeHarness;
using testing::RecordedEvent;

// Checks the status from both ends: how get_status writes it as JSON, and how start_status fills
// it from what start-up found. The cancel_sync tests then show that the command depends on
// is_syncing in that same status. It sets the cancel flag and logs a line during a sync, and does
// neither otherwise. The tests prepare the shared state directly through the harness, so no real
// sync runs.
TEST(GetStatus, WritesEverySevenKeysInOrder) {
  InvokeHarness harness;
  EXPECT_EQ(harness.invoke("get_status").body,
            R"({"google_connected":false,"wildberries_connected":false,"last_sync":null,)"
            R"("message":"Ожидание подключения: wildberries","is_syncing":false,"wb_seller_name":null,)"
            R"("wb_token_last_validated":null})");

  AppStatus status;
  status.google_connected = true;
  status.wildberries_connected = true;
  status.last_sync = "2025-01-10 09:15:00";
  status.message = "✅ Все подключения готовы";
  status.is_syncing = true;
  status.wb_seller_name = "Магазин 1";
  status.wb_token_last_validated = "2024-03-05 10:07:09";
  // Replaces the whole status at once; the next call must show the new values, so the answer is
  // built from the state on each call.
  harness.state().app_status.replace(status);
  // A key the command does not know is ignored instead of failing the call.
  const auto answer = harness.invoke("get_status", R"({"ignored":1})");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.body,
            R"({"google_connected":true,"wildberries_connected":true,"last_sync":"2025-01-10 09:15:00",)"
            R"("message":"✅ Все подключения готовы","is_syncing":true,"wb_seller_name":"Магазин 1",)"
            R"("wb_token_last_validated":"2024-03-05 10:07:09"})");
  // Reading the status emits no event.
  EXPECT_TRUE(harness.events().empty());
}

TEST(StartStatus, ReflectsTheConnectionsFound) {
  using namespace std::chrono;
  // The extra 250 ms must vanish from the text: 10:07:09.250 is written as 10:07:09.
  const auto validated = sys_days{2024y / March / 5} + 10h + 7min + 9s + 250ms;
  const auto connected =
      start_status(true, "2025-01-10 09:15:00", WildberriesAtStart{"Магазин 1", time::UtcInstant(validated)});
  EXPECT_TRUE(connected.google_connected);
  EXPECT_TRUE(connected.wildberries_connected);
  EXPECT_EQ(connected.last_sync, "2025-01-10 09:15:00");
  EXPECT_EQ(connected.message, "✅ Все подключения готовы");
  EXPECT_FALSE(connected.is_syncing);
  EXPECT_EQ(connected.wb_seller_name, "Магазин 1");
  EXPECT_EQ(connected.wb_token_last_validated, "2024-03-05 10:07:09");

  // Being connected follows from having a seller at all; a token never validated only leaves its
  // time empty.
  const auto never_validated = start_status(false, std::nullopt, WildberriesAtStart{"Магазин 2", std::nullopt});
  EXPECT_TRUE(never_validated.wildberries_connected);
  EXPECT_FALSE(never_validated.wb_token_last_validated.has_value());

  // Google alone is not enough for the ready message, which still waits for wildberries.
  const auto waiting = start_status(true, std::nullopt, std::nullopt);
  EXPECT_TRUE(waiting.google_connected);
  EXPECT_FALSE(waiting.wildberries_connected);
  EXPECT_EQ(waiting.message, "Ожидание подключения: wildberries");
  EXPECT_FALSE(waiting.wb_seller_name.has_value());
}

void set_syncing(AppState& state, bool syncing) {
  // Changes one field in place inside with(), so the other fields keep their values.
  state.app_status.with([&](AppStatus& status) { status.is_syncing = syncing; });
}

TEST(CancelSync, WhileNothingSyncsChangesNothing) {
  // Both starting values are tried, since an idle cancel must neither set the flag nor clear one
  // already set.
  for (const bool flag_before : {false, true}) {
    InvokeHarness harness;
    if (flag_before) harness.state().sync_cancel->set();
    const auto answer = harness.invoke("cancel_sync");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.body, "null");
    EXPECT_EQ(harness.state().sync_cancel->is_set(), flag_before);
    EXPECT_TRUE(harness.events().empty());
  }
}

TEST(CancelSync, DuringASyncSetsTheFlagAndSaysSoEachTime) {
  InvokeHarness harness;
  set_syncing(harness.state(), true);
  // The payload is a JSON string, so the quotes belong to it. The escapes spell the warning sign,
  // its variation selector and two spaces, which are hard to tell apart by eye.
  const RecordedEvent line{"app_log",
                           "\"\xE2\x9A\xA0\xEF\xB8\x8F\x20\x20"
                           "Получен запрос на отмену синхронизации, завершаем текущую операцию...\""};
  EXPECT_EQ(harness.invoke("cancel_sync").body, "null");
  EXPECT_TRUE(harness.state().sync_cancel->is_set());
  EXPECT_EQ(harness.events(), std::vector<RecordedEvent>{line});

  // The arguments are an array, not an object, and still pass because the command reads none. The
  // flag is already set, yet the line is emitted again.
  EXPECT_EQ(harness.invoke("cancel_sync", "[1]").body, "null");
  EXPECT_EQ(harness.events(), (std::vector<RecordedEvent>{line, line}));
  // The status itself is the synchronisation's to change.
  EXPECT_TRUE(harness.state().app_status.copy().is_syncing);
}

}  // namespace
}  // namespace quillon::app

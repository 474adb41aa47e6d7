// The sync log's rows as the synchronisations open and close them, and what start-up and the sync
// gaps read back.

#include "app/sync/store/sync_log.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/app/db/store_test_support.h"

namespace quillon::db::test {
namespace {

using namespace std::chrono_literals;
using Ranges = std::vector<app::DayRange>;

// Thin wrappers over the store's calls on the test database. Each one reports a failed call with
// its error message through a non-fatal check, then returns a neutral value (0, no time or no
// ranges), so the test runs on and its own comparison fails too.
class SyncLog : public StoreTest {
 protected:
  std::int64_t start(std::optional<std::string_view> from = std::nullopt,
                     std::optional<std::string_view> to = std::nullopt) {
    auto id = sync::start_sync_log(db(), from, to);
    EXPECT_TRUE(id) << id.error().message;
    return id.value_or(0);
  }
  void finish(std::int64_t id, std::string_view status, std::string_view message) {
    auto done = sync::finish_sync_log(db(), id, status, message);
    EXPECT_TRUE(done) << done.error().message;
  }
  std::optional<std::string> last_sync() {
    auto last = sync::read_last_sync(db());
    EXPECT_TRUE(last) << last.error().message;
    return last.value_or(std::nullopt);
  }
  Ranges ranges() {
    auto listed = sync::list_synced_ranges(db());
    EXPECT_TRUE(listed) << listed.error().message;
    return listed.value_or(Ranges{});
  }
};

TEST_F(SyncLog, AFullRunIsTheLastSyncButNoRange) {
  EXPECT_EQ(last_sync(), std::nullopt);
  EXPECT_EQ(ranges(), Ranges{});
  EXPECT_EQ(start(), 1);
  // quote() tells an empty text from NULL: a run opened without dates has the message '' but NULL
  // in both date columns.
  EXPECT_EQ(rows("SELECT started_at, finished_at, status, quote(message), quote(date_from), quote(date_to) "
                 "FROM sync_log"),
            (std::vector<std::string>{"2025-03-01 09:15:42|NULL|running|''|NULL|NULL"}));
  // 09:15:42 plus 4 min 18 s gives the 09:20:00 expected below, so the last sync is the closing
  // time and not the start.
  clock().advance(4min + 18s);
  finish(1, "success", "OK");
  EXPECT_EQ(last_sync(), "2025-03-01 09:20:00");
  EXPECT_EQ(ranges(), Ranges{});
}

TEST_F(SyncLog, OnlySuccessfulDatedRunsGiveRanges) {
  finish(start("2024-03-01", "2024-03-31"), "success", "OK");
  finish(start("2024-04-01", "2024-04-30"), "cancelled", "Отменено пользователем");
  finish(start("2024-05-01", "2024-05-31"), "error", "сбой");
  // Left open on purpose: a running row has dates but must give no range either.
  start("2024-06-01", "2024-06-30");
  EXPECT_EQ(ranges(), (Ranges{{"2024-03-01", "2024-03-31"}}));
  EXPECT_EQ(rows("SELECT status, message FROM sync_log WHERE id = 2"),
            (std::vector<std::string>{"cancelled|Отменено пользователем"}));
}

TEST_F(SyncLog, TheLastSyncIsTheHighestIdNotTheLatestTime) {
  const auto earlier = start();
  const auto later = start();
  clock().advance(1h);
  finish(earlier, "success", "OK");
  // Row 1 closes at 10:15:42 and row 2 gets 08:00:00, so picking the latest time would return row
  // 1; the expected 08:00:00 can only come from the higher id.
  run("UPDATE sync_log SET finished_at = '2025-03-01 08:00:00', status = 'success' WHERE id = 2");
  EXPECT_EQ(last_sync(), "2025-03-01 08:00:00");
  EXPECT_EQ(later, 2);

  // A newer success that names no finish time is an error to the reader: it neither falls back to
  // row 2 nor answers that there was no sync.
  run("INSERT INTO sync_log (started_at, status) VALUES ('2025-03-02 00:00:00', 'success')");
  EXPECT_FALSE(sync::read_last_sync(db()));
}

TEST_F(SyncLog, ClosingAnIdWithoutARowChangesNothing) {
  start();
  // finish() itself expects the call to succeed, so an unknown id is no error; row 1 must stay
  // running.
  finish(99, "success", "OK");
  EXPECT_EQ(rows("SELECT id, status FROM sync_log"), (std::vector<std::string>{"1|running"}));
}

TEST_F(SyncLog, ClosingTheRunningRowsLeavesTheClosedOnesAsTheyAre) {
  finish(start("2024-03-01", "2024-03-02"), "success", "OK");
  finish(start("2024-03-03", "2024-03-04"), "cancelled", "Отменено пользователем");
  start("2024-03-05", "2024-03-06");
  start();
  // The extra minute separates the rows closed in bulk (09:16:42) from those closed earlier
  // (09:15:42), whose time must not move.
  clock().advance(1min);
  auto closed = sync::close_running_sync_logs(db(), "error", "прервано");
  ASSERT_TRUE(closed) << closed.error().message;
  EXPECT_EQ(*closed, 2);
  EXPECT_EQ(rows("SELECT id, status, message, finished_at FROM sync_log ORDER BY id"),
            (std::vector<std::string>{"1|success|OK|2025-03-01 09:15:42",
                                      "2|cancelled|Отменено пользователем|2025-03-01 09:15:42",
                                      "3|error|прервано|2025-03-01 09:16:42", "4|error|прервано|2025-03-01 09:16:42"}));
  EXPECT_EQ(ranges(), (Ranges{{"2024-03-01", "2024-03-02"}})) << "a closed cut run covers nothing";
  // No running row is left, so a second call closes 0 and is still a success.
  EXPECT_EQ(sync::close_running_sync_logs(db(), "error", "прервано"), 0);
}

}  // namespace
}  // namespace quillon::db::test

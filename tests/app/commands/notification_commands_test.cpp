// The alert feed through its commands over notifications inserted as the features insert them.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <string>

#include "app/db/notifications.h"
#include "core/json/json.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::app::test {
namespace {

using namespace std::chrono_literals;

// Builds notifications that are stored directly through db::insert_notification and then listed,
// counted, marked and dismissed through the commands. Source table and source id together identify
// an alert, so tests that need several rows vary one of them. Ids follow the order of insertion in
// a fresh database, which is why the payloads can name them as plain numbers. Read stamps come
// from the fixture's clock, which the tests move by hand. The tally of critical alerts is tested
// on its own, without a database.
db::NewNotification notification(std::string source_table, std::string source_id, std::string title,
                                 std::string severity = "critical",
                                 std::string created_at = "2025-03-01T09:00:00+00:00") {
  db::NewNotification made;
  made.type = "penalty";
  made.severity = std::move(severity);
  made.source_table = std::move(source_table);
  made.source_id = std::move(source_id);
  made.title = std::move(title);
  made.body = "b";
  made.created_at = std::move(created_at);
  return made;
}

class NotificationCommands : public CommandTest {
 protected:
  // Answers how many rows were stored: 1 for a new source, 0 for an ignored repeat. A failure
  // gives -1, so it can't pass for a repeat.
  std::int64_t insert(const db::NewNotification& made) {
    auto inserted = db::insert_notification(db(), made);
    EXPECT_TRUE(inserted) << inserted.error().message;
    return inserted.value_or(-1);
  }
};

TEST_F(NotificationCommands, ARepeatedSourceIsIgnoredAndAnotherTableIsNew) {
  EXPECT_EQ(insert(notification("wb_penalties", "123", "T1")), 1);
  // The title differs, yet the same table and id make it a repeat; the first title stays.
  EXPECT_EQ(insert(notification("wb_penalties", "123", "T2")), 0);
  EXPECT_EQ(insert(notification("wb_deductions", "123", "T3", "warning")), 1);
  // The ignored insert has used up id 2.
  EXPECT_EQ(rows("SELECT id, title FROM notifications ORDER BY id"), (std::vector<std::string>{"1|T1", "3|T3"}));
  EXPECT_EQ(ok("notifications_unread_count"), "2");
  // Both rows have the same created_at, and id 1 then comes before id 3. The fields the helper
  // leaves unset are listed as null.
  EXPECT_EQ(ok("notifications_list", R"({"unreadOnly":false})"),
            R"([{"id":1,"type":"penalty","severity":"critical","source_table":"wb_penalties","source_id":"123",)"
            R"("title":"T1","body":"b","action_url":null,"metadata_json":null,"created_at":"2025-03-01T09:00:00+00:00",)"
            R"("read_at":null,"dismissed_at":null,"seller_id":1},)"
            R"({"id":3,"type":"penalty","severity":"warning","source_table":"wb_deductions","source_id":"123",)"
            R"("title":"T3","body":"b","action_url":null,"metadata_json":null,"created_at":"2025-03-01T09:00:00+00:00",)"
            R"("read_at":null,"dismissed_at":null,"seller_id":1}])");
}

TEST_F(NotificationCommands, MarkReadStampsOnceWithTheClocksUtcTime) {
  insert(notification("wb_penalties", "1", "T1"));
  insert(notification("wb_penalties", "2", "T2"));
  insert(notification("wb_penalties", "3", "T3"));
  struct Case {
    std::int64_t id;
    std::chrono::nanoseconds past_the_hour;
    std::string stamp;
  };
  // The test clock starts at 09:15:42, so 44 minutes and 18 seconds bring it to the full hour.
  const auto hour = db::test::store_test_start() + 44min + 18s;  // 10:00:00
  // The offsets grow from case to case, so the clock only moves forward. The fraction is left out
  // on a whole second, has three digits for whole milliseconds (120ms gives .120) and six
  // otherwise (1500us gives .001500).
  for (const auto& [id, past, stamp] : std::vector<Case>{
           {2, 0ns, "2025-03-01T10:00:00+00:00"},
           {3, 1500us, "2025-03-01T10:00:00.001500+00:00"},
           {1, 120ms, "2025-03-01T10:00:00.120+00:00"},
       }) {
    // Advances by the distance still missing, because earlier cases have already moved the clock:
    // the second case adds just 1500us.
    clock().advance(hour + past - clock().now().utc);
    EXPECT_EQ(ok("notifications_mark_read", fmt::format(R"({{"ids":[{}]}})", id)), "1");
    EXPECT_EQ(db::test::text(db(), fmt::format("SELECT read_at FROM notifications WHERE id = {}", id)), stamp);
  }
  clock().advance(1h);
  // Id 1 is already read and id 99 doesn't exist, so neither counts, and the first stamp survives
  // the later hour.
  EXPECT_EQ(ok("notifications_mark_read", R"({"ids":[1,99]})"), "0");
  EXPECT_EQ(db::test::text(db(), "SELECT read_at FROM notifications WHERE id = 1"), "2025-03-01T10:00:00.120+00:00");
  EXPECT_EQ(ok("notifications_mark_read", R"({"ids":[]})"), "0");
}

TEST_F(NotificationCommands, ADismissedNotificationLeavesBothListsAndTheCountButCanBeRead) {
  insert(notification("wb_penalties", "123", "T1"));
  insert(notification("wb_deductions", "123", "T2"));
  ok("notifications_mark_read", R"({"ids":[1]})");
  EXPECT_EQ(ok("notifications_dismiss", R"({"ids":[2]})"), "1");
  EXPECT_EQ(ok("notifications_dismiss", R"({"ids":[2]})"), "0");
  // Id 1 is read and id 2 is dismissed, so nothing is unread although id 2 was never marked.
  EXPECT_EQ(ok("notifications_unread_count"), "0");
  EXPECT_EQ(ok("notifications_list", R"({"unreadOnly":true})"), "[]");
  EXPECT_TRUE(ok("notifications_list", R"({"unreadOnly":false})").starts_with(R"([{"id":1,)"));
  EXPECT_EQ(ok("notifications_list", R"({"unreadOnly":false})").find(R"("id":2)"), std::string::npos);
  // Dismissing hides the row but leaves read_at unset, so marking it still changes one row.
  EXPECT_EQ(ok("notifications_mark_read", R"({"ids":[2]})"), "1");
}

TEST_F(NotificationCommands, TheListPagesNewestFirstWithinItsLimits) {
  // Row i is dated i seconds after midnight, e.g. 75 gives 00:01:15 and 600 gives 00:10:00, so a
  // higher id is also newer. Using i as the source id keeps the rows from being ignored as
  // repeats.
  run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
      "INSERT INTO notifications (type, severity, source_table, source_id, title, body, created_at) "
      "SELECT 't', 'info', 's', i, 'T' || i, '', printf('2025-01-01T00:%02d:%02d+00:00', i / 60, i % 60) FROM n");
  const auto count_of = [&](std::string_view payload) {
    const auto listed = ok("notifications_list", payload);
    std::size_t count = 0;
    // Counts the openings of listed objects; id is the first key of each one.
    for (auto at = listed.find(R"({"id":)"); at != std::string::npos; at = listed.find(R"({"id":)", at + 1)) ++count;
    return count;
  };
  struct Case {
    std::string_view payload;
    std::size_t count;
  };
  // An absent or null limit means 50, and others are held within 1 to 500. Offset 550 of 600 rows
  // leaves 50, fewer than the limit allows.
  for (const auto& [payload, count] : std::vector<Case>{
           {R"({"unreadOnly":true})", 50},
           {R"({"unreadOnly":true,"limit":1000})", 500},
           {R"({"unreadOnly":true,"limit":0})", 1},
           {R"({"unreadOnly":true,"limit":-7})", 1},
           {R"({"unreadOnly":true,"limit":null})", 50},
           {R"({"unreadOnly":false,"limit":500,"offset":550})", 50},
       }) {
    EXPECT_EQ(count_of(payload), count) << payload;
  }
  EXPECT_TRUE(ok("notifications_list", R"({"unreadOnly":true,"limit":1})").starts_with(R"([{"id":600,)"));
  // A negative offset counts as 0, so the newest row still comes first; offset 10 skips ids 600 to
  // 591.
  EXPECT_TRUE(ok("notifications_list", R"({"unreadOnly":true,"limit":1,"offset":-5})").starts_with(R"([{"id":600,)"));
  EXPECT_TRUE(ok("notifications_list", R"({"unreadOnly":true,"limit":1,"offset":10})").starts_with(R"([{"id":590,)"));
}

// A missing key, a null, a fraction and a string are each refused with a message that names the
// argument and the command; 1.5 is not rounded to an id.
TEST_F(CommandTest, NotificationArgumentsAreRefusedBeforeTheStore) {
  EXPECT_EQ(refused("notifications_list"),
            "invalid args `unreadOnly` for command `notifications_list`: command notifications_list missing required "
            "key unreadOnly");
  EXPECT_TRUE(refused("notifications_list", R"({"unreadOnly":null})")
                  .starts_with("invalid args `unreadOnly` for command `notifications_list`: invalid type: null"));
  EXPECT_TRUE(refused("notifications_mark_read", R"({"ids":[1.5]})")
                  .starts_with("invalid args `ids` for command `notifications_mark_read`: invalid type: floating point "
                               "`1.5`"));
  EXPECT_TRUE(refused("notifications_dismiss", R"({"ids":"1"})")
                  .starts_with("invalid args `ids` for command `notifications_dismiss`: "));
}

// The second argument is the insert's result. Of the five calls only the first counts: the others
// are an ignored repeat, a warning, a severity in another case and a failed insert.
TEST(CriticalAlertTally, CountsOnlyStoredCriticalNotifications) {
  const auto critical = notification("a", "1", "t");
  const auto warning = notification("a", "2", "t", "warning");
  const auto shouting = notification("a", "3", "t", "Critical");
  db::CriticalAlertTally run;
  run.count(critical, 1);
  run.count(critical, 0);
  run.count(warning, 1);
  run.count(shouting, 1);
  run.count(critical, std::unexpected(sqlite::Error{sqlite::ErrorKind::sqlite, 1, "x"}));
  ASSERT_TRUE(run.payload("manual_sync"));
  EXPECT_EQ(json::write(*run.payload("manual_sync")).value(), R"({"count":1,"source":"manual_sync"})");

  db::CriticalAlertTally quiet;
  quiet.count(warning, 1);
  quiet.count(critical, 0);
  // With nothing counted there is no payload at all, rather than one with a count of 0.
  EXPECT_FALSE(quiet.payload("range_sync"));
}

}  // namespace
}  // namespace quillon::app::test

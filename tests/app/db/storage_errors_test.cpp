// What the commands answer when their store fails, here with the database lock left poisoned.

#include <gtest/gtest.h>

#include "app/db/storage_errors.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::app::test {
namespace {

TEST_F(CommandTest, APoisonedLockIsAnsweredWithEachCommandsPrefix) {
  // Has to come before the loop: each command then fails on taking the lock, before any query
  // runs.
  poison_lock();
  struct Case {
    std::string_view command;
    std::string_view payload;
    std::string_view answer;
  };
  // The payloads must satisfy their commands, because arguments are read before the store is used
  // and a bad one would get an argument error instead. The first four commands share one prefix,
  // the import has its own, and the notification commands put their own name before "failed".
  for (const auto& [command, payload, answer] : std::vector<Case>{
           {"get_constants", "{}", "Ошибка: db mutex poisoned"},
           {"get_supplies", "{}", "Ошибка: db mutex poisoned"},
           {"get_chart_events", "{}", "Ошибка: db mutex poisoned"},
           {"clear_all_plans", "{}", "Ошибка: db mutex poisoned"},
           {"bulk_import_plans", R"({"plansJson":[]})", "Ошибка импорта: db mutex poisoned"},
           {"notifications_unread_count", "{}", "notifications_unread_count failed: db mutex poisoned"},
           {"notifications_list", R"({"unreadOnly":true})", "notifications_list failed: db mutex poisoned"},
           {"notifications_dismiss", R"({"ids":[1]})", "notifications_dismiss failed: db mutex poisoned"},
       }) {
    EXPECT_EQ(refused(command, payload), answer) << command;
  }
  // An empty id list is answered without the lock.
  EXPECT_EQ(ok("notifications_mark_read", R"({"ids":[]})"), "0");
}

TEST(FormatSqlError, PutsTheDatabaseTextBehindTheSettingsPrefix) {
  // Only the message reaches the answer; the error kind and the number 19 leave no trace in it.
  EXPECT_EQ(db::format_sql_error(sqlite::Error{sqlite::ErrorKind::sqlite, 19, "UNIQUE constraint failed: x.y"}),
            "Ошибка: UNIQUE constraint failed: x.y");
}

}  // namespace
}  // namespace quillon::app::test

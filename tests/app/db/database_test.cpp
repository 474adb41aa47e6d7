/*
 * Checks how Database guards its one shared connection: an exception that escapes a holder blocks
 * later operations, a nested call is refused, threads take turns, and the change stamp moves with
 * writes. Each test opens its own in-memory database, so a poisoned lock or deleted rows don't
 * reach the next test. Counting global_constants, which has 4 rows in a new database, serves as
 * the probe that the lock still works.
 */
#include "app/db/database.h"

#include "app/analytics/store/metric_help.h"
#include "app/db/open.h"
#include "app/db/schema/init_schema.h"
#include "tests/app/db/db_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace quillon;
using namespace quillon::db;
using namespace quillon::db::test;

namespace {

// Returns null after a non-fatal failure, because ASSERT can't be used in a function that returns
// a value. Callers therefore assert the pointer before using it.
std::unique_ptr<Database> memory_database() {
  auto database = open_in_memory_database();
  EXPECT_TRUE(database) << database.error().message;
  return database ? std::move(*database) : nullptr;
}

std::expected<std::int64_t, sqlite::Error> constants_count(Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    return connection.query_one("SELECT count(*) FROM global_constants", {}, sqlite::first_column<std::int64_t>);
  });
}

}  // namespace

TEST(Database, HolderLeavingByAnExceptionPoisonsEveryLaterOperation) {
  auto database = memory_database();
  ASSERT_TRUE(database);
  EXPECT_THROW((void)database->with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    (void)connection.execute("DELETE FROM global_constants");
    // The exception must pass through with_connection to the caller, not come back as an error
    // value.
    throw std::runtime_error("holder failed");
  }),
               std::runtime_error);

  auto listed = analytics::list_metrics_help(*database);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().kind, sqlite::ErrorKind::lock_poisoned);
  EXPECT_EQ(listed.error().message, "db mutex poisoned");
  // Shows that the callback was never entered, which the returned error alone would not prove.
  bool touched = false;
  auto other = database->with_connection([&](sqlite::Connection&) -> std::expected<void, sqlite::Error> {
    touched = true;
    return {};
  });
  EXPECT_FALSE(other);
  EXPECT_FALSE(touched);
  EXPECT_EQ(init_schema(*database).error().message, "db mutex poisoned");
  // The new connection itself opens normally; the refusal comes from the poisoned lock, so
  // replacing the connection does not clear the poison.
  EXPECT_EQ(database->replace_connection(std::move(*open_connection(":memory:", ""))).error().message,
            "db mutex poisoned");
}

TEST(Database, ExceptionCaughtInsideTheHolderDoesNotPoison) {
  auto database = memory_database();
  ASSERT_TRUE(database);
  ASSERT_TRUE(database->with_connection([](sqlite::Connection&) -> std::expected<void, sqlite::Error> {
    try {
      throw std::runtime_error("handled");
    } catch (const std::runtime_error&) {
    }
    return {};
  }));
  EXPECT_EQ(constants_count(*database), 4);
}

TEST(Database, SecondLockFromTheHolderFailsInsteadOfHanging) {
  auto database = memory_database();
  ASSERT_TRUE(database);
  // The holder hands back the inner call's result, so the error examined below is that of the
  // refused nested call.
  auto outer = database->with_connection([&](sqlite::Connection&) -> std::expected<std::int64_t, sqlite::Error> {
    return constants_count(*database);
  });
  ASSERT_FALSE(outer);
  EXPECT_EQ(outer.error().kind, sqlite::ErrorKind::lock_reentered);
  // Refusing the nested call neither poisons nor keeps the lock.
  EXPECT_EQ(constants_count(*database), 4);
}

TEST(Database, OtherThreadsWaitForTheHolder) {
  auto database = memory_database();
  ASSERT_TRUE(database);
  constexpr int threads = 4;
  constexpr int rounds = 50;
  std::vector<std::thread> workers;
  for (int worker = 0; worker < threads; ++worker) {
    workers.emplace_back([&] {
      for (int round = 0; round < rounds; ++round) {
        auto added = database->with_connection([](sqlite::Connection& connection) {
          return connection.execute("INSERT INTO sync_log (started_at) VALUES ('2024-01-01 00:00:00')");
        });
        EXPECT_TRUE(added);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  // The log starts empty, so 4 workers with 50 inserts each must leave exactly 200 rows.
  EXPECT_EQ(integer(*database, "SELECT count(*) FROM sync_log"), threads * rounds);
}

TEST(Database, TheChangeStampMovesWithEveryWrittenRowSchemaChangeAndConnectionPutInPlace) {
  auto database = memory_database();
  ASSERT_TRUE(database);
  const auto stamp = [&] {
    auto read = database->change_stamp();
    EXPECT_TRUE(read) << read.error().message;
    return read.value_or(Database::ChangeStamp{});
  };
  const auto run = [&](std::string_view sql) {
    ASSERT_TRUE(database->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      auto ran = connection.execute(sql);
      if (!ran) return std::unexpected(ran.error());
      return {};
    }));
  };
  const auto start = stamp();
  run("SELECT count(*) FROM global_constants");
  EXPECT_EQ(stamp(), start);
  // The first write sets values to themselves and still counts, as its rows are written. Creating
  // and dropping a table touch no user rows, so the stamp has to follow the schema too.
  for (std::string_view write : {"UPDATE global_constants SET value = value", "DELETE FROM global_constants",
                                  "CREATE TABLE kept (id INTEGER)", "DROP TABLE kept"}) {
    const auto before = stamp();
    run(write);
    EXPECT_NE(stamp(), before) << write;
  }
  const auto before_replacement = stamp();
  ASSERT_TRUE(database->replace_connection(std::move(*open_connection(":memory:", ""))));
  const auto replaced = stamp();
  EXPECT_NE(replaced, before_replacement);
  // The count of changes starts again at 0 with the new connection, yet the stamp as a whole must
  // differ from the earlier one.
  EXPECT_EQ(replaced.changes, 0);
}

/*
 * Opens and migrates the database file in the fixture's constructor, then reaches it through
 * with_connection for the tests. run() and poison_lock() dereference the database, so both need an
 * open that succeeded.
 */
#include "tests/app/db/store_test_support.h"

#include <stdexcept>

#include "app/db/open.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"

namespace quillon::db::test {

time::UtcInstant store_test_start() {
  using namespace std::chrono;
  return sys_days{2025y / March / 1} + 9h + 15min + 42s;
}

StoreTest::StoreTest() : clock_(store_test_start()) {
  database_ = open_or_fail(path());
  // ASSERT macros cannot be used in a constructor, so a failed open returns early and leaves
  // database_ null.
  if (!database_) return;
  auto migrated = database_->with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto report = vault::run_migrations(connection, vault::CURRENT_SCHEMA_VERSION, "vid", "0.1.0");
    EXPECT_TRUE(report) << report.error().message();
    return {};
  });
  EXPECT_TRUE(migrated) << migrated.error().message;
}

void StoreTest::run(std::string_view sql) {
  auto done = database_->with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(sql); });
  ASSERT_TRUE(done) << sql << ": " << done.error().message;
}

void StoreTest::poison_lock() {
  try {
    (void)database_->with_connection([](sqlite::Connection&) -> std::expected<void, sqlite::Error> {
      // Has to leave the callback while the lock is held; caught inside, it would not poison the
      // lock.
      throw std::runtime_error("holder failed");
    });
  } catch (const std::runtime_error&) {
  }
}

}  // namespace quillon::db::test

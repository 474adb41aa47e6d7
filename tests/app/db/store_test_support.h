#pragma once
// The setting of the store and store-command tests: a vault database file set up by the opener and
// brought to the current schema version by the real migrations, and a fake clock for every time
// the stores write themselves (2025-03-01 09:15:42 UTC unless a test moves it).

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/db/database.h"
#include "core/time/fake_clock.h"
#include "tests/app/db/db_test_support.h"

namespace quillon::db::test {

class StoreTest : public ::testing::Test {
 protected:
  StoreTest();

  Database& db() { return *database_; }
  const std::shared_ptr<Database>& shared_db() { return database_; }
  time::FakeClock& clock() { return clock_; }
  std::filesystem::path path() const { return folder_.path() / "primary.db"; }

  // Runs a batch of statements; a failure fails the test.
  void run(std::string_view sql);
  // Every row of `sql`, its columns joined by "|" (NULL written as "NULL").
  std::vector<std::string> rows(std::string_view sql) { return test::rows(*database_, sql); }
  std::int64_t integer(std::string_view sql) { return test::integer(*database_, sql); }
  // Leaves the database lock poisoned, as a holder ended by an exception does.
  void poison_lock();

 private:
  TempFolder folder_;
  time::FakeClock clock_;
  time::ScopedClock clock_in_use_{clock_};
  std::shared_ptr<Database> database_;
};

// 2025-03-01 09:15:42 UTC, where the store tests' clock starts.
time::UtcInstant store_test_start();

}  // namespace quillon::db::test

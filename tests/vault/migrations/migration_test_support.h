#pragma once
// The setting of the `_meta` and migration tests: a database file of its own, a plain connection on
// it as the safe migration opens one, and a fake clock standing at a moment with a fraction of a
// second, so that every time text the code writes is known in advance.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/sqlite/connection.h"
#include "core/time/fake_clock.h"
#include "tests/support/system_test_support.h"
#include "vault/migrations/runner.h"

namespace quillon::vault::test {

// The fake clock's moment in the two forms the tables keep.
inline constexpr std::string_view now_with_offset = "2025-03-07T09:05:00.250+00:00";
inline constexpr std::string_view now_whole_seconds_z = "2025-03-07T09:05:00Z";

class MigrationTest : public ::testing::Test {
 public:
  MigrationTest();

  // Makes the file what the database core's set-up leaves: the version-1 tables with their seeds,
  // user_version 0 and no `_meta`.
  void set_up_version_1();

  // Opened at first use, after any set-up.
  sqlite::Connection& connection();
  void close_connection() { connection_.reset(); }

  // Runs the migrations up to `target` for vault "vid" and application "0.1.0"; a failure fails the test.
  MigrationReport migrated(std::uint32_t target);

  void run(std::string_view sql);
  std::int64_t integer(std::string_view sql);
  // Column 0 of the first row, as text (use quote() or ifnull() in the query for other types).
  std::string text(std::string_view sql);
  // Column 0 of every row, as text.
  std::vector<std::string> texts(std::string_view sql);
  // Whether the connection is inside a transaction: one cannot begin there.
  bool in_transaction();

  const std::filesystem::path& path() const { return path_; }
  time::FakeClock& clock() { return clock_; }

 private:
  testing::TempFolder folder_;
  std::filesystem::path path_;
  time::FakeClock clock_;
  time::ScopedClock clock_in_use_{clock_};
  std::optional<sqlite::Connection> connection_;
};

}  // namespace quillon::vault::test

#pragma once
// Helpers of the analytics store tests: the migrated vault of StoreTest, a trigger that refuses a
// chosen row, and the value of a result that must have succeeded.

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/sqlite/error.h"
#include "tests/app/db/store_test_support.h"

namespace quillon::analytics::test {

class AnalyticsStoreTest : public db::test::StoreTest {
 protected:
  // Every insert into `table` whose new row matches `condition` (on NEW) fails with "refused".
  void refuse_inserts(std::string_view table, std::string_view condition) {
    run(fmt::format("CREATE TRIGGER refuse_{0} BEFORE INSERT ON {0} WHEN {1} "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                    table, condition));
  }
};

// The value of a result that must have succeeded; a failure fails the test with its message.
template <class T>
T ok(std::expected<T, sqlite::Error> result) {
  EXPECT_TRUE(result.has_value()) << result.error().message;
  if (!result) return T{};
  return std::move(*result);
}

inline void ok(std::expected<void, sqlite::Error> result) {
  EXPECT_TRUE(result.has_value()) << result.error().message;
}

}  // namespace quillon::analytics::test

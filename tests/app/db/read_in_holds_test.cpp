// A read of several statements: each under a hold of its own while nothing is written between
// them, read again under one hold when something is, and its first error as the answer.

#include "app/db/read_in_holds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/db/open.h"

namespace quillon::db {
namespace {

using Count = std::expected<std::int64_t, sqlite::Error>;

// How a read went: the counts its statements saw, and whether the lock was free between them.
struct Pass {
  std::vector<std::int64_t> counts;
  bool free_between = false;
};

class ReadInHolds : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_in_memory_database();
    ASSERT_TRUE(opened) << opened.error().message;
    database = std::move(*opened);
  }

  static Count constants(sqlite::Connection& connection) {
    return connection.query_one("SELECT count(*) FROM global_constants", {}, sqlite::first_column<std::int64_t>);
  }

  // Two counts of the constants; the first pass runs `first` before its first count.
  std::expected<Pass, sqlite::Error> two_counts(auto&& first) {
    return read_in_holds(*database, [&](auto&& read) -> std::expected<Pass, sqlite::Error> {
      Pass pass;
      ++passes;
      auto one = read([&](sqlite::Connection& connection) -> Count {
        if (passes == 1) {
          if (auto done = first(connection); !done) return std::unexpected(done.error());
        }
        return constants(connection);
      });
      if (!one) return std::unexpected(one.error());
      pass.free_between = database->change_stamp().has_value();
      auto two = read(constants);
      if (!two) return std::unexpected(two.error());
      pass.counts = {*one, *two};
      return pass;
    });
  }

  std::unique_ptr<Database> database;
  int passes = 0;
};

TEST_F(ReadInHolds, NothingWrittenBetweenItsHoldsIsOneReadInHoldsApart) {
  const auto pass = two_counts([](sqlite::Connection&) -> std::expected<void, sqlite::Error> { return {}; });
  ASSERT_TRUE(pass) << pass.error().message;
  EXPECT_EQ(passes, 1);
  EXPECT_TRUE(pass->free_between);
  EXPECT_EQ(pass->counts, (std::vector<std::int64_t>{4, 4}));
}

TEST_F(ReadInHolds, AWriteBetweenItsHoldsReadsItAllAgainUnderOneHold) {
  const auto pass = two_counts([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto deleted = connection.execute("DELETE FROM global_constants WHERE rowid = (SELECT min(rowid) FROM global_constants)");
    if (!deleted) return std::unexpected(deleted.error());
    return {};
  });
  ASSERT_TRUE(pass) << pass.error().message;
  EXPECT_EQ(passes, 2);
  // The second pass holds the lock throughout, and sees the state after the write in both counts.
  EXPECT_FALSE(pass->free_between);
  EXPECT_EQ(pass->counts, (std::vector<std::int64_t>{3, 3}));
}

TEST_F(ReadInHolds, TheFirstErrorIsTheAnswer) {
  const auto failed = two_counts([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto dropped = connection.execute("DROP TABLE global_constants");
    if (!dropped) return std::unexpected(dropped.error());
    return {};
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "no such table: global_constants");
  EXPECT_EQ(passes, 1);
}

}  // namespace
}  // namespace quillon::db

// The counting of the rows an open left owed: a part a hold, a stop between two parts that leaves
// the rest owed for the next run, and counts that another open owes since left owed.

#include "app/db/owed_row_counts.h"

#include <gtest/gtest.h>

#include "app/db/open.h"
#include "app/db/schema/row_counts_tables.h"
#include "tests/app/db/db_test_support.h"

namespace quillon::db::test {
namespace {

void run(Database& database, std::string_view sql) {
  auto done = database.with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(sql); });
  ASSERT_TRUE(done) << sql << ": " << done.error().message;
}

// A vault whose stock counts an open made from rows written before them.
class OwedRowCounts : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = open_or_fail(folder_.path() / "primary.db");
    ASSERT_TRUE(database_);
    run(*database_,
        "DROP TRIGGER stock_size_rows_added; DROP TABLE stock_size_day_rows; INSERT INTO stocks_sizes_offices (date, nm_id, chrt_id, office_id) VALUES "
        "('2024-03-01', 1, 1, 1), ('2024-03-01', 1, 1, 2), ('2024-03-02', 2, 1, 1), ('2024-03-03', 2, 1, 1)");
    database_.reset();
    database_ = open_or_fail(folder_.path() / "primary.db");
    ASSERT_TRUE(database_);
  }

  std::string counts() { return text(*database_, "SELECT group_concat(date || ' ' || rows, ', ') FROM stock_size_day_rows"); }
  std::int64_t owed() { return integer(*database_, "SELECT count(*) FROM row_counts_owed"); }

  TempFolder folder_;
  std::unique_ptr<Database> database_;
};

TEST_F(OwedRowCounts, AStopBetweenTwoPartsLeavesTheRestOwedForTheNextRun) {
  time::CancelFlag stop;
  std::vector<std::int64_t> told;
  auto counted = count_owed_rows(*database_, [&](std::int64_t done, std::int64_t total) {
    told.push_back(done * 10 + total);
    if (done == 2) stop.set();
  }, &stop);
  ASSERT_TRUE(counted) << counted.error().message;
  EXPECT_FALSE(*counted);
  EXPECT_EQ(told, (std::vector<std::int64_t>{13, 23}));
  EXPECT_EQ(owed(), 1);
  counted = count_owed_rows(*database_);
  ASSERT_TRUE(counted);
  EXPECT_TRUE(*counted);
  EXPECT_EQ(owed(), 0);
  EXPECT_EQ(counts(), "2024-03-01 2, 2024-03-02 1, 2024-03-03 1");
}

// As a restore leaves it: the file the counting began on was put away, and another owes its counts.
TEST_F(OwedRowCounts, CountsThatAnotherOpenOwesSinceStayOwed) {
  auto owed_before = database_->with_connection([](sqlite::Connection& connection) { return schema::owed_row_counts(connection); });
  ASSERT_TRUE(owed_before);
  ASSERT_EQ(owed_before->size(), 1u);
  run(*database_, "UPDATE row_counts_owed SET token = token + 1");
  ASSERT_TRUE(database_->with_connection(
      [&](sqlite::Connection& connection) { return schema::settle_row_counts(connection, owed_before->front()); }));
  EXPECT_EQ(owed(), 1);
}

}  // namespace
}  // namespace quillon::db::test

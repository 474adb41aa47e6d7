// A logistics report kept for a period: kept while nothing is written, read again after a write,
// another period or a replaced connection, never kept failed, and computed once for callers that
// ask together.

#include "app/logistics/period_memo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "app/db/open.h"
#include "app/logistics/overspend.h"

namespace quillon::logistics {
namespace {

// Exercises the memo against a real in-memory database, with a callback that returns the running
// count of computations as the overspend. Each expected number therefore names the computation
// that produced the answer: a repeated number means a kept report, a higher one a new computation.
// The fixture opens a fresh database and memo for each test, and both must exist before anything
// is asked.
class PeriodMemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = db::open_in_memory_database();
    ASSERT_TRUE(opened) << opened.error().message;
    database_ = std::move(*opened);
  }

  // The memo's answer for `period`, computing a report whose overspend counts the computations.
  std::expected<PeriodMemo<LogisticsOverspendReport>::Kept, std::string> ask(const LogisticsPeriod& period) {
    return memo_.report(*database_, period, [&]() -> std::expected<LogisticsOverspendReport, std::string> {
      LogisticsOverspendReport report;
      report.period_from = period.from;
      report.overspend = ++computed_;
      return report;
    });
  }

  void write() {
    ASSERT_TRUE(database_->with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      // Each value is assigned to itself, so the data stays equal and a new computation can only
      // come from the write as such.
      auto ran = connection.execute("UPDATE global_constants SET value = value");
      if (!ran) return std::unexpected(ran.error());
      return {};
    }));
  }

  std::unique_ptr<db::Database> database_;
  PeriodMemo<LogisticsOverspendReport> memo_;
  int computed_ = 0;
};

const LogisticsPeriod month{"2024-04-01", "2024-05-01"};
const LogisticsPeriod week{"2024-04-24", "2024-05-01"};

TEST_F(PeriodMemoTest, APeriodAskedAgainWithNothingWrittenIsNotComputedAgain) {
  EXPECT_EQ(ask(month)->get()->overspend, 1);
  EXPECT_EQ(ask(month)->get()->overspend, 1);
  EXPECT_EQ(ask(week)->get()->overspend, 2);
  // The month is computed again although nothing was written: asking for the week took its place,
  // so one period is kept at a time.
  EXPECT_EQ(ask(month)->get()->overspend, 3);
  write();
  EXPECT_EQ(ask(month)->get()->overspend, 4);
  ASSERT_TRUE(database_->replace_connection(std::move(*db::open_connection(":memory:", ""))));
  EXPECT_EQ(ask(month)->get()->overspend, 5);
  EXPECT_EQ(computed_, 5);
}

TEST_F(PeriodMemoTest, AFailedComputationIsAnsweredAndNotKept) {
  const auto failing = [] { return std::expected<LogisticsOverspendReport, std::string>(std::unexpected("нет")); };
  EXPECT_EQ(memo_.report(*database_, month, failing).error(), "нет");
  // The failing callback leaves the counter alone, so this is computation 1, and the same answer
  // below shows that a success after a failure is kept.
  EXPECT_EQ(ask(month)->get()->overspend, 1);
  EXPECT_EQ(ask(month)->get()->overspend, 1);
}

TEST_F(PeriodMemoTest, CallersAskingTogetherShareOneComputation) {
  std::promise<void> release;
  std::promise<void> started;
  auto first = std::async(std::launch::async, [&] {
    return memo_.report(*database_, month, [&]() -> std::expected<LogisticsOverspendReport, std::string> {
      started.set_value();
      release.get_future().wait();
      LogisticsOverspendReport report;
      report.overspend = ++computed_;
      return report;
    });
  });
  started.get_future().wait();
  // The first computation is known to be running here, held until release is set. The second
  // caller either joins it or finds its result kept, and gets 1 both ways.
  auto second = std::async(std::launch::async, [&] { return ask(month); });
  release.set_value();
  EXPECT_EQ(first.get()->get()->overspend, 1);
  EXPECT_EQ(second.get()->get()->overspend, 1);
  EXPECT_EQ(computed_, 1);
}

}  // namespace
}  // namespace quillon::logistics

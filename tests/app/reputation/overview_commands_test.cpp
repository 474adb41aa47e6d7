// The headline figures of the reputation screens through the dispatcher: the overview on an empty
// and a filled vault, the backlog per star, the rating history's day bounds and its argument, and
// the period aggregates with their storage failures.

#include "app/reputation/overview_commands.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/reputation/store/reputation_store.h"
#include "tests/app/commands/command_test_support.h"
#include "tests/app/reputation/reputation_test_support.h"

namespace quillon::app::test {
namespace {

using reputation::test::question;
using reputation::test::review;

class ReputationOverviewCommands : public CommandTest {
 protected:
  // Stores one review per rating, all with the same date and answer state. Leaving out the state
  // makes them unanswered.
  void store_reviews(const std::vector<std::int32_t>& ratings, std::optional<std::string> answer_state = std::nullopt) {
    std::vector<reputation::WbReviewRow> rows;
    for (const std::int32_t rating : ratings) {
      rows.push_back(review(fmt::format("r{}", next_++), "2024-05-20T10:00:00Z", rating, answer_state));
    }
    ASSERT_TRUE(reputation::upsert_wb_reviews(db(), rows).has_value());
  }

  // A snapshot dated `days_back` days before the database's UTC today.
  void snapshot(int days_back, double valuation) {
    // SQLite works out the date itself, so a snapshot and the command's notion of today rest on
    // the same clock. The values are given by position and must follow the table's column order.
    run(fmt::format("INSERT INTO wb_seller_rating_history VALUES (date('now', '-{} day'), 1, {}, 120, 3.25, 4, "
                    "'2026-12-15T12:00:00+00:00')",
                    days_back, valuation));
  }

  // Asks the database for the date, so the expected text agrees with the rows that snapshot()
  // writes.
  std::string today() { return rows("SELECT date('now')").front(); }

 private:
  // Goes on counting across calls within a test. If ids started again at r0, a second
  // store_reviews would update the first reviews and not add new ones.
  int next_ = 0;
};

TEST_F(ReputationOverviewCommands, AnEmptyVaultAnswersZerosAndNoRating) {
  EXPECT_EQ(ok("get_reputation_overview"),
            R"({"unanswered_reviews":0,"unanswered_questions":0,"latest_rating":null,"local_avg_rating":0.0,)"
            R"("local_total_reviews":0})");
  EXPECT_EQ(ok("get_review_backlog"), R"({"total_unanswered":0,"by_rating":[0,0,0,0,0]})");
  EXPECT_EQ(ok("list_rating_history", R"({"days":30})"), "[]");
}

TEST_F(ReputationOverviewCommands, TheOverviewCountsAllTimeAndTakesTodaysSnapshot) {
  // These five are answered; the seven stored next are not. Both groups enter the average and the
  // total, and only the second enters the backlog.
  store_reviews({5, 5, 4, 4, 4}, "wbRu");
  // 0 (no valuation) counts as unanswered but in no star of the backlog, and in no average.
  store_reviews({4, 4, 3, 1, 1, 1, 0});
  ASSERT_TRUE(reputation::upsert_wb_questions(
                  db(), std::vector{question("q1", "2024-05-01T00:00:00"), question("q2", "2024-05-01T00:00:00", "Да")})
                  .has_value());
  snapshot(2, 4.1);
  snapshot(1, 4.5);
  snapshot(0, 4.7);
  // 5+5+4+4+4+4+4+3+1+1+1 over 11: 36 / 11 = 3.27.
  EXPECT_EQ(ok("get_reputation_overview"),
            fmt::format(R"({{"unanswered_reviews":7,"unanswered_questions":1,"latest_rating":{{"date":"{}",)"
                        R"("seller_id":1,"valuation":4.7,"feedbacks_count":120,"avg_from_db":3.25,"count_from_db":4,)"
                        R"("synced_at":"2026-12-15T12:00:00+00:00"}},"local_avg_rating":3.27,"local_total_reviews":12}})",
                        today()));
  // The list runs from one star to five: three 1s, one 3 and two 4s make 6. The overview says 7
  // because it also counts the review without a valuation.
  EXPECT_EQ(ok("get_review_backlog"), R"({"total_unanswered":6,"by_rating":[3,0,1,2,0]})");
  run("DELETE FROM wb_seller_rating_history WHERE date >= date('now', '-1 day')");
  EXPECT_TRUE(ok("get_reputation_overview").contains(R"("latest_rating":null)")) << "the day before yesterday is old";
}

TEST_F(ReputationOverviewCommands, TheLocalAverageRoundsHalfAwayFromZero) {
  // The sum is 33 over 8 reviews, exactly 4.125, which a double holds without error. Rounding half
  // to even would give 4.12.
  store_reviews({5, 5, 4, 4, 4, 4, 4, 3});
  EXPECT_TRUE(ok("get_reputation_overview").contains(R"("local_avg_rating":4.13,)"));
}

TEST_F(ReputationOverviewCommands, TheRatingHistoryKeepsItsDaysWithinOneAndAYear) {
  // The days sit on both sides of each limit, so a bound that is off by one changes the number of
  // rows.
  for (const int days_back : {0, 1, 2, 30, 31, 365, 366}) snapshot(days_back, 4.0 + days_back / 1000.0);
  const struct {
    const char* days;
    std::size_t rows;
  } cases[] = {{"0", 2}, {"-5", 2}, {"1", 2}, {"2", 3}, {"30", 4}, {"365", 6}, {"1000", 6}};
  // The argument is held between 1 and 365, and both ends of the span count: 1 gives today and
  // yesterday, 2 rows; 30 gives days 0, 1, 2 and 30, 4 rows; 1000 acts as 365 and leaves out day
  // 366.
  for (const auto& c : cases) {
    const std::string answer = ok("list_rating_history", fmt::format(R"({{"days":{}}})", c.days));
    // Each row is one flat object, so the opening braces count the rows.
    EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(answer, '{')), c.rows) << c.days;
  }
  EXPECT_TRUE(ok("list_rating_history", R"({"days":0})").starts_with(fmt::format(R"([{{"date":"{}",)", today())))
      << "newest first";
  EXPECT_EQ(refused("list_rating_history", R"({"days":2.5})"),
            "invalid args `days` for command `list_rating_history`: invalid type: floating point `2.5`, expected i64");
  EXPECT_EQ(refused("list_rating_history", "{}"),
            "invalid args `days` for command `list_rating_history`: command list_rating_history missing required key "
            "days");
}

TEST_F(ReputationOverviewCommands, ThePeriodAggregatesAnswerTheStoresFiguresOrTheirFailure) {
  // Both reviews share a day and a product, so the trend and the ABC lists each begin with that
  // single key, and the average is (5 + 3) / 2 = 4.0.
  store_reviews({5, 3});
  const std::string period = R"({"dateFrom":"2024-05-01T00:00:00Z","dateTo":"2024-05-31T23:59:59Z"})";
  EXPECT_TRUE(ok("get_rating_trend", period).starts_with(R"([{"date":"2024-05-20",)")) << ok("get_rating_trend", period);
  EXPECT_TRUE(ok("get_reputation_abc", period).starts_with(R"([{"nm_id":100,)")) << ok("get_reputation_abc", period);
  EXPECT_TRUE(ok("get_reviews_summary", period).starts_with(R"({"avg_rating":4.0,"total":2,)")) << ok("get_reviews_summary", period);
  run("DROP TABLE wb_reviews");
  for (const char* command : {"get_reviews_summary", "get_rating_trend", "get_reputation_abc"}) {
    EXPECT_TRUE(refused(command, period).starts_with(std::string{command} + " failed: ")) << command;
  }
  // Here the prefix is the name of the read that failed, not that of the command. Both commands
  // start with a read of the dropped table.
  EXPECT_TRUE(refused("get_reputation_overview").starts_with("count_unanswered_reviews failed: "));
  EXPECT_TRUE(refused("get_review_backlog").starts_with("count_unanswered_by_rating failed: "));
}

}  // namespace
}  // namespace quillon::app::test

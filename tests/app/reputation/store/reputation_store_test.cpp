// The reputation tables' storage: what an upsert keeps of a stored row, batches cut short, and the
// reads by rating range, answer state, seller and day.

#include "app/reputation/store/reputation_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/json/json.h"
#include "tests/app/db/store_test_support.h"
#include "tests/app/reputation/reputation_test_support.h"

namespace quillon::reputation::test {
namespace {

using reputation::test::question;
using reputation::test::review;

// Checks how reviews, questions and daily seller ratings are stored and read back. Most tests
// write rows through the upserts and then read them through the store's own functions or by plain
// SQL, which shows columns as they really lie in the table. Upserting the same key twice shows
// which columns the first row keeps and which the second replaces. Other tests cover batches that
// are empty or fail midway, filters by rating and seller, and a stored value of the wrong type.
class ReputationStore : public db::test::StoreTest {
 protected:
  void store(const std::vector<WbReviewRow>& rows) { ASSERT_EQ(upsert_wb_reviews(db(), rows), rows.size()); }
  // A failed read is recorded as a test failure and then treated as an empty list, so the caller's
  // comparison still runs.
  std::vector<std::string> ids(const std::expected<std::vector<WbReviewRow>, sqlite::Error>& rows) {
    EXPECT_TRUE(rows.has_value()) << rows.error().message;
    std::vector<std::string> listed;
    for (const auto& row : rows.value_or(std::vector<WbReviewRow>{})) listed.push_back(row.id);
    return listed;
  }
};

// Many optional columns are filled so that a second upsert lacking them shows whether each is
// cleared or kept.
WbReviewRow full_review() {
  WbReviewRow row = review("r1", "2024-05-01T10:00:00Z", 4, "none");
  row.text = "t";
  row.pros = "p";
  row.cons = "c";
  row.user_name = "u";
  row.answer_text = "a";
  row.photo_links_json = R"([{"fullSize":"f","miniSize":"m"}])";
  row.was_viewed = true;
  row.bables_json = R"(["x"])";
  row.product_name = "n";
  row.subject_id = 7;
  row.supplier_feedback_valuation = -3;
  row.raw_ref_sha = "first";
  return row;
}

TEST_F(ReputationStore, AReviewUpsertedAgainKeepsFourColumnsAndAReferenceTheNewRowLacks) {
  store({full_review()});
  WbReviewRow again = review("r1", "2024-06-01T00:00:00Z", 2, "wbRu");
  again.nm_id = 999;
  again.user_name = "other";
  again.was_viewed = false;
  again.synced_at = "later";
  store({again});

  // The second row wins except in the columns set back below. Its missing texts, answer, photos
  // and product name therefore clear the stored ones, and the rating drops from 4 to 2.
  WbReviewRow expected = again;
  expected.nm_id = 100;
  expected.user_name = "u";
  expected.created_date = "2024-05-01T10:00:00Z";
  expected.was_viewed = true;
  expected.raw_ref_sha = "first";
  EXPECT_EQ(get_wb_review(db(), "r1", 1).value(), std::optional(expected));

  // The stored reference survives only a row without one; a row that brings its own replaces it.
  again.raw_ref_sha = "second";
  store({again});
  EXPECT_EQ(db::test::text(db(), "SELECT raw_ref_sha FROM wb_reviews"), "second");
  // An id stored for seller 1 is not found for seller 2, and not finding a row is an empty value,
  // not an error.
  EXPECT_EQ(get_wb_review(db(), "r1", 2).value(), std::nullopt);
  EXPECT_EQ(get_wb_review(db(), "nope", 1).value(), std::nullopt);
}

TEST_F(ReputationStore, AQuestionUpsertedAgainKeepsItsIdentityColumns) {
  WbQuestionRow first = question("q1", "2024-05-01", "a");
  first.was_viewed = true;
  first.is_warned = true;
  first.raw_ref_sha = "first";
  first.product_name = "n";
  WbQuestionRow again = question("q1", "2024-06-01");
  again.nm_id = 5;
  again.text = "t";
  again.synced_at = "later";
  ASSERT_EQ(upsert_wb_questions(db(), std::vector{first}), 1);
  ASSERT_EQ(upsert_wb_questions(db(), std::vector{again}), 1);
  // Product 100, the creation date, both flags and the reference stay from the first row. The text
  // and the sync stamp come from the second, and the answer "a" and the name "n" are cleared
  // because the second row has neither.
  EXPECT_EQ(rows("SELECT * FROM wb_questions"),
            (std::vector<std::string>{"q1|100|t|NULL|NULL|NULL|2024-05-01|1|1|NULL|NULL|NULL|first|1|later"}));
}

TEST_F(ReputationStore, TheRatingOfADayKeepsTheMarketplacesFigures) {
  ASSERT_TRUE(upsert_wb_seller_rating_history(db(), {"2025-03-01", 1, 4.7, 120, 4.5, 10, "t1"}));
  // Missing marketplace figures leave the stored 4.7 and 120 alone, while the figures computed
  // from reviews, 4.25 and 12, and the stamp are replaced.
  ASSERT_TRUE(upsert_wb_seller_rating_history(db(), {"2025-03-01", 1, std::nullopt, std::nullopt, 4.25, 12, "t2"}));
  // Seller 2 has a row of its own for the same day, with nothing stored before to keep, so its
  // figures stay null.
  ASSERT_TRUE(upsert_wb_seller_rating_history(db(), {"2025-03-01", 2, std::nullopt, std::nullopt, 1, 1, "t3"}));
  EXPECT_EQ(rows("SELECT * FROM wb_seller_rating_history ORDER BY seller_id"),
            (std::vector<std::string>{"2025-03-01|1|4.7|120|4.25|12|t2", "2025-03-01|2|NULL|NULL|1|1|t3"}));
}

TEST_F(ReputationStore, AnEmptyBatchTouchesNothingAndAFailingRowEndsTheBatch) {
  // The upserts are called while the connection is already held by this callback, so an empty
  // batch has to return 0 from within it.
  const auto held = db().with_connection([&](sqlite::Connection&) -> std::expected<std::int64_t, sqlite::Error> {
    auto reviews = upsert_wb_reviews(db(), {});
    auto questions = upsert_wb_questions(db(), {});
    if (!reviews) return std::unexpected(reviews.error());
    if (!questions) return std::unexpected(questions.error());
    return *reviews + *questions;
  });
  EXPECT_EQ(held, 0);

  // The trigger makes the database refuse the third row, which stands in the middle of the batch.
  run("CREATE TRIGGER refuse_third BEFORE INSERT ON wb_reviews WHEN NEW.id = 'c' "
      "BEGIN SELECT RAISE(ABORT, 'third refused'); END");
  const std::vector rows_in{review("a", "1"), review("b", "2"), review("c", "3"), review("d", "4")};
  const auto written = upsert_wb_reviews(db(), rows_in);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message, "third refused");
  // The rows written before the failure stay, and "d" after it is not written: a failed batch is
  // cut short, not undone as a whole.
  EXPECT_EQ(rows("SELECT id FROM wb_reviews ORDER BY id"), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ReputationStore, UnansweredReviewsOfARatingRangeNewestFirst) {
  store({review("r1", "2024-01-01", 1), review("r2", "2024-01-02", 2, "none"), review("r3", "2024-01-03", 2, ""),
         review("r4", "2024-01-04", 3), review("r5", "2024-01-05", 2, std::nullopt, 2),
         review("r6", "2024-01-06", 2)});
  // Both a missing state and "none" mean unanswered. "r4" is above the range and "r5" belongs to
  // seller 2.
  EXPECT_EQ(ids(list_unanswered_reviews_in_rating_range(db(), 1, 1, 2, 10)),
            (std::vector<std::string>{"r6", "r2", "r1"}));
  // Ratings 2 to 2 match both r6 and r2; the limit of 1 leaves the newer. A lower bound above the
  // upper one, as in the next check, gives an empty list and no error.
  EXPECT_EQ(ids(list_unanswered_reviews_in_rating_range(db(), 1, 2, 2, 1)), (std::vector<std::string>{"r6"}));
  EXPECT_EQ(ids(list_unanswered_reviews_in_rating_range(db(), 1, 3, 2, 10)), (std::vector<std::string>{}));
}

TEST_F(ReputationStore, UnansweredCountsFollowTheAnswerTests) {
  store({review("r1", "1", 1), review("r2", "2", 1, "none"), review("r3", "3", 1, ""), review("r4", "4", 5, "wbRu"),
         review("r5", "5", 0), review("r6", "6", 6), review("r7", "7", 4), review("r8", "8", 4, std::nullopt, 2)});
  ASSERT_EQ(upsert_wb_questions(db(), std::vector{question("q1", "1"), question("q2", "2", ""),
                                                  question("q3", "3", "a")}),
            3);
  // Unanswered are r1, r2, r5, r6 and r7; r4 has an answer and r8 is another seller's.
  EXPECT_EQ(count_unanswered_reviews(db(), 1), 5);
  EXPECT_EQ(count_unanswered_questions(db(), 1), 2);
  // The buckets add up to 3 and not 5, because the ratings 0 of r5 and 6 of r6 belong to none of
  // the five.
  EXPECT_EQ(count_unanswered_by_rating(db(), 1), (std::array<std::int64_t, 5>{2, 0, 0, 1, 0}));
  EXPECT_EQ(count_unanswered_by_rating(db(), 3), (std::array<std::int64_t, 5>{}));
}

TEST_F(ReputationStore, TheRatingHistoryOfOneDayIsYesterdayAndToday) {
  // The dates come from SQLite's own clock, so the rows stay relative to the day on which the test
  // runs.
  run("INSERT INTO wb_seller_rating_history (date, seller_id, synced_at) VALUES "
      "(date('now', '-2 days'), 1, 'old'), (date('now', '-1 days'), 1, 'yesterday'), (date('now'), 1, 'today'), "
      "(date('now'), 2, 'other seller')");
  // One day back means yesterday's row as well as today's, newest first; the row of two days ago
  // appears only with the longer reach of 30.
  const auto history = list_wb_rating_history(db(), 1, 1);
  ASSERT_TRUE(history.has_value()) << history.error().message;
  ASSERT_EQ(history->size(), 2u);
  EXPECT_EQ(history->at(0).synced_at, "today");
  EXPECT_EQ(history->at(1).synced_at, "yesterday");
  EXPECT_EQ(json::write(history->at(0)).value(),
            R"({"date":")" + db::test::text(db(), "SELECT date('now')") +
                R"(","seller_id":1,"valuation":null,"feedbacks_count":null,"avg_from_db":null,"count_from_db":null,)"
                R"("synced_at":"today"})");
  EXPECT_EQ(list_wb_rating_history(db(), 1, 30)->size(), 3u);
}

TEST_F(ReputationStore, AStoredValueThatDoesNotFitFailsTheWholeRead) {
  store({review("r1", "2024-01-01"), review("r2", "2024-01-02")});
  // SQLite lets text into the rating column, so the mismatch shows only when the row is read.
  run("UPDATE wb_reviews SET rating = 'x' WHERE id = 'r1'");
  // The read reports the error instead of skipping r1 or returning r2 alone, while r2 can still be
  // fetched by its id.
  const auto listed = list_wb_reviews(db(), 1, {}, {.limit = 10});
  ASSERT_FALSE(listed.has_value());
  EXPECT_EQ(listed.error().kind, sqlite::ErrorKind::invalid_column_type);
  EXPECT_FALSE(get_wb_review(db(), "r1", 1).has_value());
  EXPECT_TRUE(get_wb_review(db(), "r2", 1).has_value());
}

}  // namespace
}  // namespace quillon::reputation::test

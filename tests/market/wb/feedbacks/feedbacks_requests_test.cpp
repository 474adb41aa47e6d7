// The feedbacks host's four GET requests against the fake marketplace's default routes: queries and
// headers, the envelopes' data, and the failures that come back.

#include "market/wb/feedbacks/feedbacks_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/market/wb/fetch_test_support.h"

namespace quillon::market::testing {
namespace {

// The adapter is built on first use and kept for the whole test. When the test ends, FetchTest
// looks up each request sent in the endpoint table, so an undeclared path or a missing query
// parameter fails here too.
class FeedbacksRequests : public FetchTest {};

TEST_F(FeedbacksRequests, TheDefaultRoutesAnswerEachListAndTheRating) {
  // Only the answered flag is set. The first target below shows what the defaults send: skip=0,
  // take=5000 and no dates.
  const auto unanswered = fetch_feedbacks_page(adapter(), "T", {.is_answered = false});
  ASSERT_TRUE(unanswered.has_value()) << debug_form(unanswered.error());
  ASSERT_EQ(unanswered->feedbacks.size(), 3u);
  EXPECT_EQ(unanswered->feedbacks[0].id, "fb-1star");
  // All the fields are set here, and the dates reach the query as the same plain numbers, 10 and
  // 2592010.
  const auto answered =
      fetch_feedbacks_page(adapter(), "T", {.is_answered = true, .skip = 5000, .date_from = 10, .date_to = 2592010});
  ASSERT_TRUE(answered.has_value()) << debug_form(answered.error());
  EXPECT_TRUE(answered->feedbacks.empty());  // the fake answers the slice [skip, skip + take) of its one review
  const auto questions = fetch_questions_page(adapter(), "T", {.is_answered = true});
  ASSERT_TRUE(questions.has_value()) << debug_form(questions.error());
  ASSERT_EQ(questions->questions.size(), 1u);
  EXPECT_EQ(questions->questions[0].id, "q-answered");
  const auto rating = fetch_seller_rating(adapter(), "T");
  ASSERT_TRUE(rating.has_value()) << debug_form(rating.error());
  EXPECT_EQ(rating->valuation, 4.7);
  EXPECT_EQ(rating->feedbacksCount, 120);
  const auto flag = fetch_new_feedbacks_questions(adapter(), "T");
  ASSERT_TRUE(flag.has_value()) << debug_form(flag.error());
  // The two flags are expected to differ, so reading one in place of the other would fail.
  EXPECT_TRUE(flag->hasNewQuestions);
  EXPECT_FALSE(flag->hasNewFeedbacks);

  std::vector<std::string> targets;
  for (const auto& request : requests()) {
    targets.push_back(request.target);
    // The token is sent as it was given, with no scheme word in front of it.
    EXPECT_EQ(request.header("Authorization"), "T");
  }
  // Whole targets are compared, in the order of the calls above, so the order of the parameters
  // counts as well. The rating and the new-items flag are asked for without a query.
  EXPECT_EQ(targets, (std::vector<std::string>{
                         "/feedbacks/api/v1/feedbacks?isAnswered=false&order=dateDesc&skip=0&take=5000",
                         "/feedbacks/api/v1/feedbacks?dateFrom=10&dateTo=2592010&isAnswered=true&order=dateDesc&"
                         "skip=5000&take=5000",
                         "/feedbacks/api/v1/questions?isAnswered=true&order=dateDesc&skip=0&take=5000",
                         "/feedbacks/api/common/v1/rating",
                         "/feedbacks/api/v1/new-feedbacks-questions",
                     }));
}

TEST_F(FeedbacksRequests, FailuresAndUnreadableBodiesComeBack) {
  // The three answers are used up in turn by the three calls below. The last repeats for
  // max_retries + 1 tries, so the client's own retries cannot get past it to the default route.
  answer("GET", "feedbacks", "/api/common/v1/rating",
         {reply(403, "{}"), ok(R"({"data":"x"})"), on_every_try(ok(R"({"data":{)"))});
  const auto refused = fetch_seller_rating(adapter(), "T");
  ASSERT_FALSE(refused.has_value());
  // as<> gives a null pointer when the error is of another kind, hence the check before the status
  // is read.
  const auto* http = refused.error().as<MarketplaceError::Http>();
  ASSERT_NE(http, nullptr) << debug_form(refused.error());
  EXPECT_EQ(http->status, 403);
  // A well-formed answer that is not the rating is not asked again; a cut one is, on every try.
  const auto not_the_rating = fetch_seller_rating(adapter(), "T");
  ASSERT_FALSE(not_the_rating.has_value());
  const auto* refused_data = not_the_rating.error().as<MarketplaceError::NotTheRecord>();
  ASSERT_NE(refused_data, nullptr) << debug_form(not_the_rating.error());
  // The path names the field that could not be read: `data` holds a string where the rating's
  // record belongs.
  EXPECT_EQ(refused_data->path, "data");
  const auto unreadable = fetch_seller_rating(adapter(), "T");
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_NE(unreadable.error().as<MarketplaceError::Parse>(), nullptr) << debug_form(unreadable.error());
  // One request for the 403, one for the wrong record and four for the cut body, which is the
  // first try and three repeats.
  EXPECT_EQ(requests().size(), 1u + 1u + 4u);
}

TEST_F(FeedbacksRequests, AnEnvelopeMarkedAsFailedIsAFailureNamedByItsText) {
  // The `error` flag alone decides. The first answer has the flag and a text, the second has the
  // flag beside usable data, and the third has a text but error false, so it is read as a normal
  // page.
  answer("GET", "feedbacks", "/api/v1/feedbacks",
         {ok(R"({"error":true,"errorText":"Внутренняя ошибка"})"), ok(R"({"data":{"feedbacks":[]},"error":true})"),
          ok(R"({"data":{"feedbacks":[]},"error":false,"errorText":"ignored"})")});
  const auto without_data = fetch_feedbacks_page(adapter(), "T", {});
  ASSERT_FALSE(without_data.has_value());
  EXPECT_EQ(display_text(without_data.error()), "Несоответствие API: ответ с \"error\": true: Внутренняя ошибка");
  const auto with_data = fetch_feedbacks_page(adapter(), "T", {});
  ASSERT_FALSE(with_data.has_value());
  // Data beside the flag does not rescue the answer. With no errorText the message ends after the
  // flag, without the colon and text seen above.
  EXPECT_EQ(display_text(with_data.error()), "Несоответствие API: ответ с \"error\": true");
  EXPECT_TRUE(fetch_feedbacks_page(adapter(), "T", {}).has_value());
  EXPECT_EQ(requests().size(), 3u);  // none asked again
}

}  // namespace
}  // namespace quillon::market::testing

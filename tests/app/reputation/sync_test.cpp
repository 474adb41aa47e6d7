// The reputation command against the fake marketplace: what it answers, logs, requests, keeps in
// the raw store, writes and announces over the default fixtures; its paging, ceilings and failed
// pages; reviews without their product or valuation; the rating step's failures; its refusals; and
// that the token is never said.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/json/json.h"
#include "core/json/value.h"
#include "market/records/feedbacks/envelope.h"
#include "tests/app/reputation/reputation_sync_test_support.h"
#include "tests/fakes/fake_wb/script.h"
#include "vault/raw_store/raw_key.h"

namespace quillon::reputation::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;
using Pauses = std::vector<std::chrono::nanoseconds>;

// The opening of the expected answer, ending in a comma so that a test can append
// `response_engine`. The local average covers the four stored reviews, unanswered ones of 1, 2 and
// 5 stars and an answered one of 5: 13 / 4 = 3.25. The 4000 ms are the four one-second pauses on
// the fake clock, so adding a paused request to the run changes this figure as well.
const std::string default_counts =
    R"({"reviews_unanswered":{"fetched":3,"inserted":3},"reviews_answered":{"fetched":1,"inserted":1},)"
    R"("questions_unanswered":{"fetched":1,"inserted":1},"questions_answered":{"fetched":1,"inserted":1},)"
    R"("rating_snapshot":{"from_api":true,"valuation":4.7,"feedbacks_count":120,"avg_from_db":3.25,"count_from_db":4},)"
    R"("notifications_created":2,"notifications_critical_created":1,"warnings":[],"elapsed_ms":4000,)";

// The unanswered lists carry no dates, so this query is the same on any day. Reviews and questions
// share it under different paths.
const std::string unanswered_page = "isAnswered=false&order=dateDesc&skip=0&take=5000";
// The answered lists' window: the 30 UTC days before 2024-05-15 (from 2024-04-15 00:00:00) and
// that day to its last second (2024-05-15 23:59:59).
const std::string answered_page = "dateFrom=1713139200&dateTo=1715817599&isAnswered=true&order=dateDesc&skip=0&take=5000";

// The same request as `params_json` records it, with the absent dates written as null. This text
// is an input of the raw key, so its key order and spacing must match exactly.
const std::string unanswered_params = R"({"is_answered":false,"take":5000,"skip":0,"date_from":null,"date_to":null})";
// The window covers 31 calendar days, first second to last: 1715817599 - 1713139200 = 2678399, one
// less than 31 * 86400.
const std::string answered_params =
    R"({"is_answered":true,"take":5000,"skip":0,"date_from":1713139200,"date_to":1715817599})";

// Builds the complete log of a run: the start line, the lines of the default pass, the summary,
// then `last`. Mind the parameter order: `last` is passed first but ends up at the end.
Lines closing(const Lines& last, std::string summary) {
  Lines lines{"ℹ️  📬 Запуск синхронизации репутации…"};
  lines.insert(lines.end(), default_pass_lines.begin(), default_pass_lines.end());
  lines.push_back(std::move(summary));
  lines.insert(lines.end(), last.begin(), last.end());
  return lines;
}

// Gives the JSON array that the raw keys of a list are computed over. The fixture holds a whole
// envelope, so it is decoded and its records are written back; hashing the fixture text itself
// would give a different key.
template <class Data>
std::string fixture_list_json(const std::string& fixture) {
  // An unreadable or undecodable fixture makes `value()` throw, which fails the test here and not
  // later as an unexplained hash mismatch.
  const auto text = fakes::read_fixture(fakes::default_wb_fixtures(), fixture).value();
  const auto data = market::read_wb_feedback_envelope<Data>(text).value().data;
  // The branch not taken is discarded at compile time, so a list type needs just its own member,
  // `feedbacks` or `questions`.
  if constexpr (std::is_same_v<Data, market::WBFeedbacksListData>) {
    return market::write_wb_feedbacks(data.feedbacks);
  } else {
    return market::write_wb_questions(data.questions);
  }
}

class ReputationSync : public ReputationSyncTest {};

// Nothing is scripted, so the fake answers from its default fixtures, and one run is checked from
// the answer down to the event.
TEST_F(ReputationSync, DefaultRunAnswersLogsRequestsAndAnnounces) {
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  // The default response rules suggest one answer and leave two reviews to the seller.
  EXPECT_EQ(answer.body, default_counts +
                             R"("response_engine":{"reviews_seen":3,"skipped_already_processed":0,"queued_for_auto_send":0,)"
                             R"("suggested":1,"complained":0,"manual":2,"ignored":0,"render_failures":0,"warnings":[]}})");
  // Five requests have four gaps between them, and each gap is a one-second pause. The clock is
  // fake, so the test does not wait.
  EXPECT_EQ(range_clock_.pauses(), (Pauses{1s, 1s, 1s, 1s}));

  // The order counts: reviews before questions, unanswered before answered, and the rating last.
  // Other tests pick requests by position.
  EXPECT_EQ(feedbacks_requests(), (std::vector<std::string>{
                                      "/feedbacks/api/v1/feedbacks " + unanswered_page,
                                      "/feedbacks/api/v1/feedbacks " + answered_page,
                                      "/feedbacks/api/v1/questions " + unanswered_page,
                                      "/feedbacks/api/v1/questions " + answered_page,
                                      "/feedbacks/api/common/v1/rating",
                                  }));
  // The token is sent bare, with no scheme such as "Bearer" before it.
  for (const auto& request : fake_->requests()) EXPECT_EQ(request.header("Authorization"), "T");

  // The 4,0 seconds in the summary are the same four pauses, and the two notifications come from
  // the 1-star and 2-star reviews.
  EXPECT_EQ(log_lines(), closing({"✅ 📬 Reputation sync завершён успешно"},
                                 "ℹ️  ✅ Reputation sync завершён за 4,0с — 2 нотификации (1 критичная), 0 предупреждений"));
  // The event counts the critical notification alone, so it says 1 although two notifications were
  // created.
  EXPECT_EQ(other_events(),
            (std::vector<std::string>{R"(reputation_critical_alerts_created {"count":1,"source":"manual_sync"})"}));
}

// Follows the link from a stored row back to its page: first the kept pages, then the batch
// references on the rows, then the day's rating.
TEST_F(ReputationSync, DefaultRunKeepsPagesAndStampsRows) {
  ASSERT_TRUE(sync_now().ok);
  // Sorting by `params_json` puts "false" before "true", so the unanswered page comes first within
  // each endpoint.
  EXPECT_EQ(rows("SELECT endpoint, api_version, params_json, seller_id FROM raw_index ORDER BY endpoint, params_json"),
            (std::vector<std::string>{"wb_feedbacks|v1|" + unanswered_params + "|1", "wb_feedbacks|v1|" + answered_params + "|1",
                                      "wb_questions|v1|" + unanswered_params + "|1",
                                      "wb_questions|v1|" + answered_params + "|1"}));
  // A page's copy is the record writer's array of its records, under the page's parameters.
  const std::string unanswered_json =
      fixture_list_json<market::WBFeedbacksListData>("feedbacks/api.v1.feedbacks.unanswered.json");
  // Finding the row by a key computed here proves endpoint, parameters and payload at once; a
  // difference in any of them gives another hash and a count of 0.
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index WHERE sha256 = '" +
                    vault::compute_raw_key("wb_feedbacks", unanswered_params, unanswered_json) + "'"),
            1);
  // Every row carries its list's batch reference, which is not itself stored.
  const std::string unanswered_batch = vault::compute_raw_key("wb_feedbacks", "batch", unanswered_json);
  // The word "batch" takes the place of the parameters in this key, so it differs from the key of
  // the page itself even when the payload is identical.
  const std::string answered_batch = vault::compute_raw_key(
      "wb_feedbacks", "batch", fixture_list_json<market::WBFeedbacksListData>("feedbacks/api.v1.feedbacks.json"));
  // Capital letters sort before small ones here, which is why the answered review leads. It
  // carries the answered list's reference, the other three the unanswered one's.
  EXPECT_EQ(rows("SELECT id, raw_ref_sha, synced_at, seller_id FROM wb_reviews ORDER BY id"),
            (std::vector<std::string>{"YX52RZEBhH9mrcYdEJuD|" + answered_batch + "|" + synced_stamp + "|1",
                                      "fb-1star|" + unanswered_batch + "|" + synced_stamp + "|1",
                                      "fb-2star|" + unanswered_batch + "|" + synced_stamp + "|1",
                                      "fb-5star|" + unanswered_batch + "|" + synced_stamp + "|1"}));
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index WHERE params_json = 'batch'"), 0);
  // Questions get their reference in the same way, from the `wb_questions` endpoint and the
  // questions array.
  const std::string questions_batch = vault::compute_raw_key(
      "wb_questions", "batch", fixture_list_json<market::WBQuestionsListData>("feedbacks/api.v1.questions.json"));
  EXPECT_EQ(rows("SELECT raw_ref_sha FROM wb_questions WHERE id = '2ncBtX4B9I0UHoornoqG'"),
            (std::vector<std::string>{questions_batch}));
  // One row for the day joins both sources: 4.7 and 120 from the marketplace, 3.25 and 4 from the
  // stored reviews.
  EXPECT_EQ(rows("SELECT * FROM wb_seller_rating_history"),
            (std::vector<std::string>{"2024-05-15|1|4.7|120|3.25|4|" + synced_stamp}));
}

// Repeated runs within a day must not grow the raw store. The window of the answered lists depends
// on the date and not on the time, so the keys repeat until midnight.
TEST_F(ReputationSync, TheRunsOfADayKeepTheAnswersOfOneRun) {
  // The clock is also advanced after the tenth run: 09:00 plus 10 * 90 minutes is midnight, so the
  // run after this loop falls on the next day.
  for (int run = 0; run < 10; ++run) {
    ASSERT_TRUE(sync_now().ok) << run;
    range_clock_.advance(90min);  // the last run at 22:30, the day's last hour
  }
  const std::vector<std::string> one_run{"wb_feedbacks|" + unanswered_params, "wb_feedbacks|" + answered_params,
                                         "wb_questions|" + unanswered_params, "wb_questions|" + answered_params};
  EXPECT_EQ(rows("SELECT endpoint, params_json FROM raw_index ORDER BY endpoint, params_json"), one_run);
  const auto asked = feedbacks_requests();
  // Ten identical requests show that every run did ask the marketplace; the store stayed at four
  // rows because the content was the same, not because runs were skipped.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "/feedbacks/api/v1/feedbacks " + answered_page), 10);

  // The next day's run asks for the next day's window: its answered lists are new answers.
  ASSERT_TRUE(sync_now().ok);
  // Four rows plus the two answered pages under the new window. The unanswered pages keep their
  // dateless parameters and their content, so they add none.
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index"), 6);
  // Both ends of the window move by one day: 1713139200 + 86400 = 1713225600, and 1715817599 +
  // 86400 = 1715903999.
  EXPECT_EQ(rows("SELECT params_json FROM raw_index WHERE params_json LIKE '%1713225600%' ORDER BY endpoint"),
            (std::vector<std::string>(2, R"({"is_answered":true,"take":5000,"skip":0,"date_from":1713225600,)"
                                         R"("date_to":1715903999})")));
}

// Reads the run's result back through two other commands, so a change in how rows are stored shows
// up here even if the sync answer stays the same.
TEST_F(ReputationSync, TheOverviewAndBacklogReadWhatTheRunStored) {
  ASSERT_TRUE(sync_now().ok);
  const auto overview = harness_.invoke("get_reputation_overview");
  ASSERT_TRUE(overview.ok) << overview.body;
  // The latest rating is looked up from the database's own today, which the fake clock does not move.
  EXPECT_THAT(overview.body, StartsWith(R"({"unanswered_reviews":3,"unanswered_questions":1,"latest_rating":)"));
  // The local figures cover answered reviews too, hence 4 in total against the 3 unanswered above.
  EXPECT_THAT(overview.body, ::testing::EndsWith(R"(,"local_avg_rating":3.25,"local_total_reviews":4})"));
  // Position 0 stands for one star and position 4 for five. The answered five-star review is left
  // out, or the last number would be 2.
  EXPECT_EQ(harness_.invoke("get_review_backlog").body, R"({"total_unanswered":3,"by_rating":[1,1,0,0,1]})");
}

// Checks the exact notification rows, then runs the sync again over the same data. The five-star
// review is unanswered as well but raises nothing.
TEST_F(ReputationSync, LowRatedUnansweredReviewsRaiseOneNotificationEach) {
  ASSERT_TRUE(sync_now().ok);
  // The two rows differ in more than severity: the first title names a product and the second
  // gives its `nm_id`. The review id appears in `source_id`, in the route and in the metadata, and
  // all three have to agree.
  EXPECT_EQ(rows("SELECT type, severity, source_table, source_id, title, body, action_url, metadata_json, created_at, "
                 "read_at, seller_id FROM notifications ORDER BY id"),
            (std::vector<std::string>{
                "review_1star|critical|wb_reviews|fb-1star|Новый 1★ отзыв на «ВАЗ»|Шов разошёлся после стирки|"
                "/monitoring?tab=reputation&review=fb-1star|{\"rating\":1,\"nm_id\":987654321,\"review_id\":\"fb-1star\"}|" +
                    synced_stamp + "|NULL|1",
                "review_2star|warning|wb_reviews|fb-2star|Новый 2★ отзыв на nm_id 987654322|"
                "Оценка ниже среднего — стоит ответить|/monitoring?tab=reputation&review=fb-2star|"
                "{\"rating\":2,\"nm_id\":987654322,\"review_id\":\"fb-2star\"}|" +
                    synced_stamp + "|NULL|1",
            }));

  // At once again: the same pages, rows updated in place, no notification and no event.
  const auto again = sync_now();
  ASSERT_TRUE(again.ok) << again.body;
  EXPECT_THAT(again.body, HasSubstr(R"("notifications_created":0,"notifications_critical_created":0,"warnings":[])"));
  // The events of both runs are in this list, so a size of 1 means that the second run announced
  // nothing.
  EXPECT_EQ(other_events().size(), 1u);
  EXPECT_EQ(integer("SELECT count(*) FROM notifications"), 2);
  // The second run reports its reviews as inserted again, yet the table still holds four: rows are
  // matched by id.
  EXPECT_EQ(integer("SELECT count(*) FROM wb_reviews"), 4);
  // Unchanged pages under the same parameters are not kept twice: the unanswered ones carry no
  // time, the answered ones the day's window.
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index"), 4);
}

// A page as long as `take` may not be the last, so the run has to ask again, even if the next page
// proves empty.
TEST_F(ReputationSync, AFullPageAsksForTheNextAfterAPause) {
  // Of the published five-star review: no notification and no queue entry to write for each copy.
  script_list("/api/v1/feedbacks", "false",
              R"([{"fixture":"feedbacks/api.v1.feedbacks.json","list_length":5000,"repeat":2}])");
  // The scripted list has exactly 5000 entries: skip=0 returns all of them, and skip=5000 returns
  // an empty page that ends the list.
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_THAT(answer.body, StartsWith(R"({"reviews_unanswered":{"fetched":5000,"inserted":5000},)"));
  EXPECT_EQ(requests_to("isAnswered=false").size(), 3u);  // two of reviews, one of questions
  // Index 1 is the second request of the run, because a list is read to its end before the next
  // list starts.
  EXPECT_EQ(feedbacks_requests()[1], "/feedbacks/api/v1/feedbacks isAnswered=false&order=dateDesc&skip=5000&take=5000");
  EXPECT_EQ(rows("SELECT params_json FROM raw_index WHERE endpoint = 'wb_feedbacks' AND params_json LIKE "
                 "'{\"is_answered\":false%' ORDER BY params_json"),
            (std::vector<std::string>{unanswered_params,
                                      R"({"is_answered":false,"take":5000,"skip":5000,"date_from":null,"date_to":null})"}));
  // The empty page is kept too, as the text "[]" under its own parameters.
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index WHERE sha256 = '" +
                    vault::compute_raw_key("wb_feedbacks",
                                           R"({"is_answered":false,"take":5000,"skip":5000,"date_from":null,"date_to":null})",
                                           "[]") +
                    "'"),
            1);
  // One more page than in the default run makes six requests, and therefore five pauses.
  EXPECT_EQ(range_clock_.pauses(), (Pauses{1s, 1s, 1s, 1s, 1s}));
}

// A list counts as a whole or not at all. The first two pages arrive in full, but the failure of
// the third discards their records, since a partial list would look complete.
TEST_F(ReputationSync, AFailedThirdPageCostsItsWholeList) {
  // The 15000 entries keep the pages at skip=0 and skip=5000 full, so a third is asked for. The
  // four 500 answers cover that request and its three retries.
  script_list("/api/v1/feedbacks", "false",
              R"([{"fixture":"feedbacks/api.v1.feedbacks.json","list_length":15000,"repeat":2},)"
              R"({"status":500,"body":"down","repeat":4}])");
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_THAT(answer.body, StartsWith(R"({"reviews_unanswered":{"fetched":0,"inserted":0},)"));
  EXPECT_THAT(answer.body, HasSubstr(R"("warnings":["📬 Не удалось загрузить неотвеченные отзывы: )"
                                     R"(Ошибка HTTP 500 Internal Server Error"],)"));
  const auto unanswered_pages = std::ranges::count_if(feedbacks_requests(), [](const std::string& request) {
    return request.starts_with("/feedbacks/api/v1/feedbacks isAnswered=false");
  });
  EXPECT_EQ(unanswered_pages, 6);  // two full pages, then the third with its three retries
  // The raw store already has the two good pages, because a page is kept as it arrives and not
  // when its list is complete.
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index WHERE endpoint = 'wb_feedbacks' AND params_json LIKE "
                    "'{\"is_answered\":false%'"),
            2);
  // The other lists go on as usual, so the answered review is stored. With no unanswered reviews
  // there is also nothing to notify about.
  EXPECT_EQ(rows("SELECT id FROM wb_reviews"), (std::vector<std::string>{"YX52RZEBhH9mrcYdEJuD"}));
  EXPECT_EQ(integer("SELECT count(*) FROM notifications"), 0);
  EXPECT_THAT(log_lines(), ::testing::Contains("ℹ️  📬 Не удалось загрузить неотвеченные отзывы: Ошибка HTTP 500 "
                                               "Internal Server Error"));
  EXPECT_EQ(log_lines().back(), "⚠️  📬 Reputation sync завершён с предупреждениями (1)");
}

// An answer can come through HTTP without an error status and still report failure in its body.
// The `error` flag has to fail the list, or the missing data would pass for an empty one.
TEST_F(ReputationSync, AnAnswerMarkedAsFailedCostsItsListWithItsText) {
  script_list("/api/v1/feedbacks", "false", R"([{"body":"{\"error\":true,\"errorText\":\"Внутренняя ошибка\"}"}])");
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_THAT(answer.body, StartsWith(R"({"reviews_unanswered":{"fetched":0,"inserted":0},)"));
  // The warning is itself a JSON string inside the answer, so the quotes around `error` appear
  // escaped.
  EXPECT_THAT(answer.body, HasSubstr(R"("warnings":["📬 Не удалось загрузить неотвеченные отзывы: Несоответствие API: )"
                                     R"(ответ с \"error\": true: Внутренняя ошибка"],)"));
}

// A first run fills the tables, then a second run meets a broken list. What the first one stored
// must survive.
TEST_F(ReputationSync, AnUndecodablePageCostsOnlyItsList) {
  ASSERT_TRUE(sync_now().ok);
  const std::string answered_question = "SELECT * FROM wb_questions WHERE id = 'q-answered'";
  // The whole row is captured, including its stamp and batch reference, so a rewrite with the same
  // text would still be noticed.
  const auto kept = rows(answered_question);
  ASSERT_EQ(kept.size(), 1u);
  // Not a list of questions at all: a question that does not read would cost itself alone.
  script_list("/api/v1/questions", "true", R"([{"body":"{\"data\":{\"questions\":{\"id\":5}}}","repeat":4}])");
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_THAT(answer.body, HasSubstr(R"("questions_answered":{"fetched":0,"inserted":0},)"));
  // The check stops after the prefix, leaving out the parser's own wording.
  EXPECT_THAT(answer.body, HasSubstr(R"("warnings":["❓ Не удалось загрузить отвеченные вопросы: Ошибка парсинга данных: )"));
  EXPECT_THAT(answer.body, HasSubstr(R"("reviews_unanswered":{"fetched":3,"inserted":3},)"));
  EXPECT_EQ(rows(answered_question), kept);  // as the first run stored it
  EXPECT_EQ(log_lines().back(), "⚠️  📬 Reputation sync завершён с предупреждениями (1)");
}

// The list of `fixture` with copies of its first record appended, each under its own id and
// without `left_out` (no key left out when empty), as one scripted answer.
std::string with_copies_of_first(const std::string& fixture, const std::string& list,
                                 const std::vector<std::pair<std::string, std::string>>& copies) {
  const auto text = fakes::read_fixture(fakes::default_wb_fixtures(), fixture).value();
  json::Value answer = json::read<json::Value>(text, json::Use::stored_data).value();
  auto& data = *answer.get_if<json::Value::Object>()->at("data").get_if<json::Value::Object>();
  auto& records = *data.at(list).get_if<json::Value::Array>();
  // This must be a copy: `push_back` below may reallocate the array, and a reference to its first
  // element would then dangle.
  const json::Value first = records.front();
  for (const auto& [id, left_out] : copies) {
    json::Value record = first;
    auto& fields = *record.get_if<json::Value::Object>();
    // The id is set before the erase, so a pair such as {"", "id"} yields a record with no id at
    // all and not one with an empty id.
    fields["id"] = id;
    if (!left_out.empty()) fields.erase(left_out);
    records.push_back(std::move(record));
  }
  // Written twice: the inner call turns the answer into JSON text, the outer one quotes that text
  // as a string, which is the form the script's `body` takes.
  return R"([{"body":)" + json::write(json::write(answer).value()).value() + "}]";
}

// Missing details are no reason to drop a review. The absent number is stored as 0, so a rating of
// 0 means "no valuation" and not a very low score.
TEST_F(ReputationSync, ReviewsWithoutTheirProductOrValuationAreStoredWithTheirPage) {
  // The published review, then one without its product details and one without its valuation.
  script_list("/api/v1/feedbacks", "false",
              with_copies_of_first("feedbacks/api.v1.feedbacks.json", "feedbacks",
                                   {{"without-product", "productDetails"}, {"without-valuation", "productValuation"}}));
  const auto run = sync_now();
  ASSERT_TRUE(run.ok) << run.body;
  EXPECT_THAT(run.body, StartsWith(R"({"reviews_unanswered":{"fetched":3,"inserted":3},)"));
  EXPECT_THAT(run.body, HasSubstr(R"("warnings":[],)"));
  EXPECT_EQ(rows("SELECT id, nm_id, rating FROM wb_reviews ORDER BY id"),
            (std::vector<std::string>{"YX52RZEBhH9mrcYdEJuD|987654321|5", "without-product|0|5",
                                      "without-valuation|987654321|0"}));
}

// Without an id or a creation date a record cannot be stored. It still counts as fetched, which is
// why fetched and inserted differ by one in both lists.
TEST_F(ReputationSync, ARecordWithoutItsKeyIsLeftOutOfItsPageAndCounted) {
  script_list("/api/v1/feedbacks", "false",
              with_copies_of_first("feedbacks/api.v1.feedbacks.json", "feedbacks", {{"kept", ""}, {"", "id"}}));
  script_list("/api/v1/questions", "false",
              with_copies_of_first("feedbacks/api.v1.questions.json", "questions",
                                   {{"kept", ""}, {"undated", "createdDate"}}));
  const auto run = sync_now();
  ASSERT_TRUE(run.ok) << run.body;
  EXPECT_THAT(run.body, StartsWith(R"({"reviews_unanswered":{"fetched":3,"inserted":2},)"));
  EXPECT_THAT(run.body, HasSubstr(R"("questions_unanswered":{"fetched":3,"inserted":2},)"));
  // Both counts share one warning, joined by a semicolon, so the array has a single element.
  EXPECT_THAT(run.body, HasSubstr(R"("warnings":["отзывов без id пропущено: 1; вопросов без createdDate пропущено: 1"],)"));
  EXPECT_EQ(rows("SELECT id FROM wb_reviews ORDER BY id"), (std::vector<std::string>{"YX52RZEBhH9mrcYdEJuD", "kept"}));
  // `q-answered` comes from the answered list, which still uses its default fixture; "undated" is
  // absent.
  EXPECT_EQ(rows("SELECT id FROM wb_questions ORDER BY id"),
            (std::vector<std::string>{"2ncBtX4B9I0UHoornoqG", "kept", "q-answered"}));
}

// The scripted list is longer than the ceiling, so reading stops at 10000 records with a warning,
// although the second page was full and would otherwise lead to a third.
TEST_F(ReputationSync, AQuestionListStopsAtThePublishedCeiling) {
  script_list("/api/v1/questions", "false",
              R"([{"fixture":"feedbacks/api.v1.questions.json","list_length":12000,"repeat":3}])");
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_THAT(answer.body, HasSubstr(R"("questions_unanswered":{"fetched":10000,"inserted":10000},)"));
  EXPECT_THAT(answer.body, HasSubstr(R"("warnings":["📬 wb_questions: достигнут предел выдачи API (10000 записей), )"
                                     R"(более старые записи не загружены"],)"));
  std::vector<std::string> question_pages;
  for (const auto& request : feedbacks_requests()) {
    if (request.starts_with("/feedbacks/api/v1/questions isAnswered=false")) question_pages.push_back(request);
  }
  EXPECT_EQ(question_pages, (std::vector<std::string>{
                                "/feedbacks/api/v1/questions isAnswered=false&order=dateDesc&skip=0&take=5000",
                                "/feedbacks/api/v1/questions isAnswered=false&order=dateDesc&skip=5000&take=5000",
                            }));
  // The 10000 unanswered questions plus the answered one from the default fixture.
  EXPECT_EQ(integer("SELECT count(*) FROM wb_questions"), 10001);
}

// The rating step may fail in several ways, but the run still succeeds and reports figures
// computed from stored reviews.
TEST_F(ReputationSync, RatingFailuresKeepTheLocalFigures) {
  struct Case {
    std::string name;
    std::string answer;
    std::string warning;
  };
  // The marketplace's fields are null and not 0, so a reader can tell "unknown" from a real zero.
  const std::string local_only =
      R"("rating_snapshot":{"from_api":false,"valuation":null,"feedbacks_count":null,"avg_from_db":3.25,"count_from_db":4},)";
  // A 403 and a 400 whose body says "forbidden" mean the same thing here and share the advice
  // about the token type; a 401 gets the general failure text.
  for (const Case& c : std::vector<Case>{
           {"403", R"({"status":403,"body":"{}"})",
            "⭐ Рейтинг WB: для серверного значения нужен Сервисный токен. Используется локальный расчёт из отзывов."},
           {"forbidden", R"({"status":400,"body":"forbidden"})",
            "⭐ Рейтинг WB: для серверного значения нужен Сервисный токен. Используется локальный расчёт из отзывов."},
           {"401", R"({"status":401,"body":"no"})", "⭐ Не удалось получить рейтинг продавца: Ошибка HTTP 401 Unauthorized"},
       }) {
    // The reset also clears the recorded requests, which lets the count of rating requests below
    // start from zero in each case.
    fake_->reset();
    script(R"({"method":"GET","role":"feedbacks","path":"/api/common/v1/rating","answers":[)" + c.answer + "]}");
    // Each run moves the fake clock by four seconds, so the third one starts at 09:00:08, the
    // stamp expected after the loop.
    const auto answer = sync_now();
    ASSERT_TRUE(answer.ok) << c.name << answer.body;
    // The match ends before the number of notifications, because that number differs: the first
    // run creates two and the later ones find them already there.
    EXPECT_THAT(answer.body, HasSubstr(local_only + R"("notifications_created":)")) << c.name;
    EXPECT_THAT(answer.body, HasSubstr(R"("warnings":[")" + c.warning + R"("],)")) << c.name;
    // A single request shows that these refusals are not retried.
    EXPECT_EQ(requests_to("/api/common/v1/rating").size(), 1u) << c.name;
    EXPECT_EQ(log_lines().back(), "⚠️  📬 Reputation sync завершён с предупреждениями (1)") << c.name;
  }
  // No run here had the marketplace's figures: the day's row has none.
  EXPECT_EQ(rows("SELECT * FROM wb_seller_rating_history"),
            (std::vector<std::string>{"2024-05-15|1|NULL|NULL|3.25|4|2024-05-15T09:00:08+00:00"}));
}

// A failed rating must not overwrite the day's good values with nulls: 4.7 and 120 stay. The stamp
// does move, to 09:00:00 + 4 s + 2 h = 11:00:04.
TEST_F(ReputationSync, ASecondRunOfTheDayWhoseRatingFailsKeepsTheDaysValues) {
  ASSERT_TRUE(sync_now().ok);
  range_clock_.advance(2h);
  script(R"({"method":"GET","role":"feedbacks","path":"/api/common/v1/rating","answers":[{"status":403}]})");
  ASSERT_TRUE(sync_now().ok);
  EXPECT_EQ(rows("SELECT * FROM wb_seller_rating_history"),
            (std::vector<std::string>{"2024-05-15|1|4.7|120|3.25|4|2024-05-15T11:00:04+00:00"}));
}

// With no usable profile or token the command must stop before it contacts the marketplace or
// writes to the raw store.
TEST_F(ReputationSync, RefusalsComeBeforeAnyRequest) {
  struct Case {
    std::string name;
    std::optional<std::string> profile;  // none: no profile file
    std::string answer_start;
  };
  const std::string token_missing = "Токен Wildberries не найден. Подключите кабинет на странице «Синхронизация».";
  // This seller has a working token, but it is listed second in the profile. The sync works for
  // the first seller and must not fall back to this one.
  const std::string second_seller =
      R"({"id":"b","name":"b","marketplaces":{"wildberries":{"token":"T","last_validated":null,"active":true,)"
      R"("additional_params":{}}}})";
  for (const Case& c : std::vector<Case>{
           {"no profile file", std::nullopt, "Ошибка загрузки профиля: "},
           {"no seller", R"({"sellers":[],"spreadsheet_id":null})", token_missing},
           {"only the second seller connected",
            R"({"sellers":[{"id":"a","name":"a","marketplaces":{}},)" + second_seller + R"(],"spreadsheet_id":null})",
            token_missing},
       }) {
    // Clears what the previous case wrote. Removing a file that does not exist is not an error, so
    // the first case needs no special handling.
    std::filesystem::remove(vault::profile_file_path());
    if (c.profile) quillon::testing::write_text(vault::profile_file_path(), *c.profile);
    // The log grows across the cases, so its length is taken before the run and just the new lines
    // are compared.
    const std::size_t lines_before = log_lines().size();
    const auto answer = sync_now();
    EXPECT_FALSE(answer.ok) << c.name;
    EXPECT_THAT(answer.body, StartsWith(c.answer_start)) << c.name;
    const auto lines = log_lines();
    EXPECT_EQ(Lines(lines.begin() + static_cast<std::ptrdiff_t>(lines_before), lines.end()),
              (Lines{"ℹ️  📬 Запуск синхронизации репутации…"}))
        << c.name;
  }
  // Checked after the loop with no reset in between, so one request in any of the cases would show
  // here.
  EXPECT_TRUE(fake_->requests().empty());
  EXPECT_TRUE(other_events().empty());
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index"), 0);
}

// A rejected token fails all five steps, yet the run itself answers ok with warnings. Such
// failures are where the token could slip into a message, so both the answer and the log are
// searched for it.
TEST_F(ReputationSync, AWrongTokenCostsEveryListButIsNeverSaid) {
  // A distinctive value, since searching for the usual "T" would match ordinary text.
  const std::string token = "wrong-token-6f1c";
  quillon::testing::write_text(
      vault::profile_file_path(),
      R"({"sellers":[{"id":"a","name":"a","marketplaces":{"wildberries":{"token":")" + token +
          R"(","last_validated":null,"active":true,"additional_params":{}}}}],"spreadsheet_id":null})");
  const auto answer = sync_now();
  ASSERT_TRUE(answer.ok) << answer.body;
  // No review was stored, so the local figures are null here too, unlike in the rating failures
  // above.
  EXPECT_THAT(answer.body, StartsWith(R"({"reviews_unanswered":{"fetched":0,"inserted":0},"reviews_answered":)"
                                      R"({"fetched":0,"inserted":0},"questions_unanswered":{"fetched":0,"inserted":0},)"
                                      R"("questions_answered":{"fetched":0,"inserted":0},"rating_snapshot":{"from_api":false,)"
                                      R"("valuation":null,"feedbacks_count":null,"avg_from_db":null,"count_from_db":null},)"));
  EXPECT_THAT(answer.body, HasSubstr(R"("warnings":["📬 Не удалось загрузить неотвеченные отзывы: Ошибка HTTP 401 )"
                                     R"(Unauthorized","📬 Не удалось загрузить отвеченные отзывы)"));
  // Four lists and the rating, one request each: a 401 is not retried.
  EXPECT_EQ(fake_->requests().size(), 5u);
  EXPECT_EQ(log_lines().back(), "⚠️  📬 Reputation sync завершён с предупреждениями (5)");
  EXPECT_THAT(answer.body, ::testing::Not(HasSubstr(token)));
  for (const auto& line : log_lines()) EXPECT_THAT(line, ::testing::Not(HasSubstr(token)));
  // The summary is the line before the last. `MatchesRegex` has to match the whole line, so the
  // literal parentheses are escaped, and the elapsed time is left open.
  EXPECT_THAT(log_lines()[log_lines().size() - 2],
              MatchesRegex("ℹ️  ⚠️ Reputation sync завершён за [0-9]+,[0-9]с — 0 нотификаций \\(0 критичных\\), 5 предупреждений"));
}

}  // namespace
}  // namespace quillon::reputation::testing

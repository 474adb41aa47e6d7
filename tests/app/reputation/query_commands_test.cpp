// The review and question queries through the dispatcher: filters, paging bounds, pages after a
// row and the counts of a filter (against a GROUP BY of the table), the argument
// messages of both filters, single reviews, and storage failures.

#include "app/reputation/query_commands.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/reputation/store/reputation_store.h"
#include "core/json/json.h"
#include "core/json/value.h"
#include "tests/app/commands/command_test_support.h"
#include "tests/app/reputation/reputation_test_support.h"

namespace quillon::app::test {
namespace {

using reputation::test::question;
using reputation::test::review;

// Review i of seller 1 is created on 2024-04-(1 + i / 24) at hour i % 24; odd ones have five stars.
reputation::WbReviewRow numbered_review(int i) {
  // Even reviews cycle through 1 to 4 stars: 0, 2, 4 and 6 get 1, 2, 3 and 4, and 8 starts again
  // at 1.
  const std::int32_t rating = i % 2 == 1 ? 5 : 1 + (i / 2) % 4;
  // By i % 4 the first two states count as unanswered and the last two as answered. The empty
  // string is an answered state; a missing one and "none" are not.
  const std::optional<std::string> states[] = {std::nullopt, "none", "wbRu", ""};
  reputation::WbReviewRow row = review(
      fmt::format("r{:03}", i), fmt::format("2024-04-{:02}T{:02}:00:00Z", 1 + i / 24, i % 24), rating, states[i % 4]);
  return row;
}

class ReputationQueries : public CommandTest {
 protected:
  // The sixty reviews run hourly from 1 April to 11:00 on 3 April, so 48 to 59 are those of the
  // third day. The two reviews of seller 2 are newer than all of them and would head any list that
  // forgot to filter by seller.
  ReputationQueries() {
    std::vector<reputation::WbReviewRow> rows;
    for (int i = 0; i < 60; ++i) rows.push_back(numbered_review(i));
    // These few rows carry the texts the search cases look for, each in a different column.
    // Changing one changes which ids those cases expect.
    rows[1].text = "Очень хороший ОТЗЫВ";
    rows[2].pros = "xABy";
    rows[3].user_name = "отзыв";
    rows[4].cons = "100%";
    rows[4].photo_links_json = R"([{"fullSize":"f","miniSize":"m"}])";
    rows.push_back(review("s2a", "2024-12-01T00:00:00Z", 5, std::nullopt, 2));
    rows.push_back(review("s2b", "2024-12-02T00:00:00Z", 1, std::nullopt, 2));
    store(rows);
  }

  // Comparing with the number of rows also fails when the upsert returns an error.
  void store(const std::vector<reputation::WbReviewRow>& rows) {
    EXPECT_EQ(reputation::upsert_wb_reviews(db(), rows), rows.size());
  }

  // The listed rows' ids, in answer order.
  std::vector<std::string> listed(std::string_view command, std::string_view filter) {
    // `filter` must be a whole JSON value, an object or an array, because it is placed unquoted
    // after the key. The doubled braces are literal ones for fmt.
    const auto answer = ok(command, fmt::format(R"({{"filter":{}}})", filter));
    // The parsed value needs a name: the loop walks an array that lives inside it.
    auto rows = json::read<json::Value>(answer, json::Use::stored_data).value();
    std::vector<std::string> ids;
    for (const auto& row : *rows.get_if<json::Value::Array>()) {
      ids.push_back(*row.get_if<json::Value::Object>()->at("id").get_if<std::string>());
    }
    return ids;
  }
  std::vector<std::string> reviews(std::string_view filter) { return listed("list_reviews", filter); }

  // The ids of the numbered reviews from `last` down to `first`.
  static std::vector<std::string> newest(int last, int first, int step = 1) {
    std::vector<std::string> ids;
    // A step of 2 from an odd `last` yields the five-star reviews.
    for (int i = last; i >= first; i -= step) ids.push_back(fmt::format("r{:03}", i));
    return ids;
  }
};

TEST_F(ReputationQueries, ReviewPagesAreTheNewestOfSellerOneWithinTheirBounds) {
  // Without a limit a page has 50 rows, 59 down to 10. Limits of 0 and below are raised to 1, and
  // a negative offset counts as 0.
  EXPECT_EQ(reviews("{}"), newest(59, 10));
  EXPECT_EQ(reviews(R"({"limit":0})"), newest(59, 59));
  EXPECT_EQ(reviews(R"({"limit":-7})"), newest(59, 59));
  EXPECT_EQ(reviews(R"({"limit":3,"offset":-3})"), newest(59, 57));
  EXPECT_EQ(reviews(R"({"limit":3,"offset":2})"), newest(57, 55));
  EXPECT_EQ(reviews(R"({"limit":1000,"offset":null})"), newest(59, 0));

  std::vector<reputation::WbReviewRow> more;
  // Dated 2023, these stay behind the numbered reviews. Seller 1 now has 510 rows, enough to show
  // that a limit of 1000 is cut to 500.
  for (int i = 0; i < 450; ++i) more.push_back(review(fmt::format("m{}", i), "2023-01-01", 3));
  store(more);
  EXPECT_EQ(reviews(R"({"limit":1000})").size(), 500u);
}

TEST_F(ReputationQueries, ReviewFiltersNarrowTheList) {
  // A filter may also be an array, read by position: the third value is the rating, the seventh
  // the limit. The last two of the 11 may be left out, but an array of seven is refused.
  EXPECT_EQ(reviews("[null,null,5,null,null,null,20,0,null]"), newest(59, 21, 2));
  EXPECT_EQ(reviews(R"({"is_answered":false,"limit":8})"),
            (std::vector<std::string>{"r057", "r056", "r053", "r052", "r049", "r048", "r045", "r044"}));
  EXPECT_EQ(reviews(R"({"is_answered":true,"limit":4})"),
            (std::vector<std::string>{"r059", "r058", "r055", "r054"}));
  EXPECT_EQ(reviews(R"({"is_answered":null,"limit":2})"), newest(59, 58));
  // The search ignores case for Latin letters and not for Cyrillic, as SQLite's LIKE does: "ab"
  // finds "xABy", but "отзыв" misses the upper-case text of r001.
  EXPECT_EQ(reviews(R"({"search_text":"ab"})"), (std::vector<std::string>{"r002"}));
  EXPECT_EQ(reviews(R"({"search_text":"отзыв"})"), (std::vector<std::string>{"r003"}));
  // The characters _ and % in the search text act as wildcards: "0_%" does not occur literally in
  // "100%", yet it matches. An empty text does not filter.
  EXPECT_EQ(reviews(R"({"search_text":"0_%"})"), (std::vector<std::string>{"r004"}));
  EXPECT_EQ(reviews(R"({"search_text":"","limit":2})"), newest(59, 58));
  // Dates compare as text, so a bare day as the end leaves out that whole day:
  // "2024-04-03T00:00:00Z" sorts after "2024-04-03", and the list stops at 47.
  EXPECT_EQ(reviews(R"({"date_to":"2024-04-03","limit":100})"), newest(47, 0));
  // The filter's keys are in snake case. `dateTo` is not one of them and is ignored, or the end
  // before the start would have emptied the list.
  EXPECT_EQ(reviews(R"({"date_from":"2024-04-03","dateTo":"2024-04-01","limit":100})"), newest(59, 48));
  // With full timestamps both ends are included: the range holds 24, 25 and 26, of which 25 has
  // five stars.
  EXPECT_EQ(reviews(R"({"date_from":"2024-04-02T00:00:00Z","date_to":"2024-04-02T02:00:00Z","rating":5})"),
            (std::vector<std::string>{"r025"}));
  EXPECT_EQ(reviews(R"({"nm_id":100,"limit":1})"), newest(59, 59));
  EXPECT_EQ(reviews(R"({"nm_id":101})"), (std::vector<std::string>{}));
  std::vector<std::string> low;  // the ratings 1 and 2, newest first
  for (int i = 59; i >= 0; --i) {
    // Takes the ratings from the same formula that filled the table, so the expected ids follow it
    // if it changes.
    if (numbered_review(i).rating <= 2) low.push_back(fmt::format("r{:03}", i));
  }
  EXPECT_EQ(reviews(R"({"rating_max":2,"limit":100})"), low);
  EXPECT_EQ(reviews(R"({"rating_max":5,"limit":100})"), newest(59, 0));
}

TEST_F(ReputationQueries, FiltersThatDoNotReadAreRefusedBeforeTheBody) {
  // The messages are compared whole, so their wording is part of what callers see. Too few and too
  // many array elements give different texts, and 3000000000 is refused for exceeding a 32-bit
  // integer although it is a valid number.
  const struct {
    std::string_view command;
    std::string_view payload;
    std::string_view error;
  } cases[] = {
      {"list_reviews", R"({"filter":[null,null,5,null,null,null,20]})",
       "invalid args `filter` for command `list_reviews`: invalid length 7, expected struct ReviewFilter with 11 elements"},
      {"list_reviews", R"({"filter":{"rating":3000000000}})",
       "invalid args `filter` for command `list_reviews`: invalid value: integer `3000000000`, expected i32"},
      {"list_reviews", R"({"filter":{"limit":10.5}})",
       "invalid args `filter` for command `list_reviews`: invalid type: floating point `10.5`, expected i64"},
      {"list_questions", R"({"filter":[true,10]})",
       "invalid args `filter` for command `list_questions`: invalid length 2, expected struct QuestionFilter with 3 "
       "elements"},
      {"list_questions", R"({"filter":[true,10,0,1]})",
       "invalid args `filter` for command `list_questions`: invalid length 4, expected fewer elements in array"},
      {"list_questions", R"({"filter":null})",
       "invalid args `filter` for command `list_questions`: invalid type: null, expected struct QuestionFilter"},
      {"list_questions", R"({"filter":{"is_answered":1}})",
       "invalid args `filter` for command `list_questions`: invalid type: integer `1`, expected a boolean"},
      {"list_questions", "{}",
       "invalid args `filter` for command `list_questions`: command list_questions missing required key filter"},
      {"get_review_details", R"({"id":5})",
       "invalid args `id` for command `get_review_details`: invalid type: integer `5`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(refused(c.command, c.payload), c.error) << c.payload;
}

// 500 reviews of seller 1 in May 2024, two to a moment; 120 of them have photos (each of the
// photo-less spellings comes in turn), a tenth speak of the size, a few have no rating.
class FiveHundredReviews : public ReputationQueries {
 protected:
  FiveHundredReviews() {
    // The base constructor has already stored its own reviews, those of seller 2 included. They
    // must go first, or the counts below would be off.
    run("DELETE FROM wb_reviews");
    const std::optional<std::string> states[] = {std::nullopt, "none", "wbRu", "", "reviewRequired"};
    const std::optional<std::string> without_photos[] = {std::nullopt, "", "[]", "null"};
    std::vector<reputation::WbReviewRow> rows;
    // Twenty reviews a day over 25 days, two to each hour, so half of the neighbours differ in
    // nothing but their id and paging has to use it as a tie-breaker. Every 47th gets rating 0,
    // which stands for no rating.
    for (int i = 0; i < 500; ++i) {
      const std::int32_t rating = i % 47 == 0 ? 0 : 1 + (i * 7) % 5;
      reputation::WbReviewRow row =
          review(fmt::format("p{:03}", i), fmt::format("2024-05-{:02}T{:02}:30:00Z", 1 + i / 20, (i % 20) / 2),
                 rating, states[i % 5]);
      // Six of every 25 have photos, 6 * 20 = 120. The other rows take one of four spellings of
      // "no photos", all of which the filter must treat alike.
      row.photo_links_json = i % 25 < 6 ? std::optional<std::string>(fmt::format(R"([{{"fullSize":"f{0}","miniSize":"m{0}"}}])", i))
                                        : without_photos[i % 4];
      if (i % 10 == 3) row.text = "Маломерит, размер меньше";
      rows.push_back(std::move(row));
    }
    store(rows);
  }

  // What the filter counts, summed over a GROUP BY of the seller's reviews by the columns the
  // conditions test, each condition decided here on the group's own values.
  struct Group {
    // The optional fields keep NULL apart from the empty string. The two mean different things for
    // `answer_state`, where one is unanswered and the other answered.
    std::int64_t rating;
    std::optional<std::string> answer_state;
    std::optional<std::string> photo_links_json;
    std::optional<std::string> text;
    std::int64_t count;
  };
  // A failed query is reported here and then yields no groups, so the test goes on with expected
  // counts of 0 instead of reading an empty result.
  std::vector<Group> groups() {
    auto listed = db().with_connection([](sqlite::Connection& connection) {
      return connection.query_rows(
          "SELECT rating, answer_state, photo_links_json, text, COUNT(*) FROM wb_reviews WHERE seller_id = 1 "
          "GROUP BY rating, answer_state, photo_links_json, text",
          {}, [](const sqlite::Row& row) -> std::expected<Group, sqlite::Error> {
            return Group{row.get<std::int64_t>(0).value(), row.get<std::optional<std::string>>(1).value(),
                         row.get<std::optional<std::string>>(2).value(),
                         row.get<std::optional<std::string>>(3).value(), row.get<std::int64_t>(4).value()};
          });
    });
    EXPECT_TRUE(listed) << listed.error().message;
    return listed.value_or(std::vector<Group>{});
  }

  // Every page of `filter` (a JSON object's members) of `size` rows, each after the last row of
  // the one before, joined.
  std::vector<std::string> walked(std::string_view filter, int size) {
    // `after` is empty for the first request and then names the last row seen. A page shorter than
    // `size` ends the walk: 120 rows by 50 come as 50, 50 and 20. When the rows divide evenly, one
    // more request brings an empty page, which returns before `back()` is reached. `size` must lie
    // between 1 and 500, since the command changes other limits and the comparison would then
    // mislead.
    std::vector<std::string> ids;
    std::string after;
    for (;;) {
      const auto answer = ok("list_reviews", fmt::format(R"({{"filter":{{{}{}"limit":{}{}}}}})", filter,
                                                         filter.empty() ? "" : ",", size, after));
      auto rows = json::read<json::Value>(answer, json::Use::stored_data).value();
      const auto& page = *rows.get_if<json::Value::Array>();
      for (const auto& row : page) ids.push_back(*row.get_if<json::Value::Object>()->at("id").get_if<std::string>());
      if (page.size() < static_cast<std::size_t>(size)) return ids;
      const auto& last = *page.back().get_if<json::Value::Object>();
      after = fmt::format(R"(,"after":{{"created_date":"{}","id":"{}"}})",
                          *last.at("created_date").get_if<std::string>(), *last.at("id").get_if<std::string>());
    }
  }
};

TEST_F(FiveHundredReviews, OnlyWithPhotosCountsThe120AndItsPagesReachEachOfThem) {
  EXPECT_EQ(ok("count_reviews", R"({"filter":{"has_photo":true}})"), "120");
  const std::vector<std::string> pages = walked(R"("has_photo":true)", 50);
  ASSERT_EQ(pages.size(), 120u);
  // The set drops repeats, so 120 distinct ids out of 120 mean that no row came twice and, with
  // the count above, none was skipped.
  EXPECT_EQ(std::set<std::string>(pages.begin(), pages.end()).size(), 120u);
  for (const std::string& id : pages) EXPECT_LT(std::stoi(id.substr(1)) % 25, 6) << id;
  // The pages follow one another as the whole list runs: newest first, the greater id first.
  EXPECT_EQ(pages, reviews(R"({"has_photo":true,"limit":500})"));
  // 479 and 478 share a moment, so their order comes from the id alone. 480 opens the next day;
  // 481 to 499 have no photos.
  EXPECT_EQ(std::vector<std::string>(pages.begin(), pages.begin() + 3),
            (std::vector<std::string>{"p480", "p479", "p478"}));
}

TEST_F(FiveHundredReviews, EachFiltersCountIsWhatTheGroupsOfTheTableHold) {
  // These predicates restate the filter's rules independently of its SQL, so a change to what
  // counts as answered or as a photo has to be made here too.
  const auto answered = [](const Group& group) { return group.answer_state && *group.answer_state != "none"; };
  const auto photos = [](const Group& group) {
    return group.photo_links_json && *group.photo_links_json != "" && *group.photo_links_json != "[]" &&
           *group.photo_links_json != "null";
  };
  // Looking at `text` alone is enough because this fixture leaves the other searched columns
  // empty.
  const auto sized = [](const Group& group) { return group.text && group.text->find("размер") != std::string::npos; };
  // `rating_max` leaves out reviews without a rating, hence the lower bound of 1 in its predicate;
  // a plain "at most 3" would also count the zeros.
  const struct {
    std::string_view filter;
    std::function<bool(const Group&)> counts;
  } cases[] = {
      {"", [](const Group&) { return true; }},
      {R"("has_photo":true)", photos},
      {R"("has_photo":false)", [&](const Group& group) { return !photos(group); }},
      {R"("rating":1)", [](const Group& group) { return group.rating == 1; }},
      {R"("rating":5,"has_photo":true)", [&](const Group& group) { return group.rating == 5 && photos(group); }},
      {R"("is_answered":true)", answered},
      {R"("is_answered":false,"has_photo":true)", [&](const Group& group) { return !answered(group) && photos(group); }},
      {R"("search_text":"размер")", sized},
      {R"("search_text":"размер","has_photo":true,"is_answered":true)",
       [&](const Group& group) { return sized(group) && photos(group) && answered(group); }},
      {R"("rating_max":3,"is_answered":false)",
       [&](const Group& group) { return group.rating >= 1 && group.rating <= 3 && !answered(group); }},
  };
  const std::vector<Group> table = groups();
  for (const auto& [filter, counts] : cases) {
    std::int64_t expected = 0;
    for (const Group& group : table) expected += counts(group) ? group.count : 0;
    EXPECT_EQ(ok("count_reviews", fmt::format(R"({{"filter":{{{}}}}})", filter)), std::to_string(expected)) << filter;
    // Count and list must agree for the same filter. 37 does not divide 500, so the unfiltered
    // walk takes 13 full pages and a last one of 19, and page borders also fall between two
    // reviews of one moment.
    EXPECT_EQ(walked(filter, 37).size(), static_cast<std::size_t>(expected)) << filter;
  }
}

TEST_F(FiveHundredReviews, APageAfterARowThatWentStartsWhereItStood) {
  // The position is the pair of date and id, compared by value, so the row itself need not exist
  // any more. 478 has the same date as the deleted 479 and a smaller id, and therefore comes next.
  run("DELETE FROM wb_reviews WHERE id = 'p479'");
  EXPECT_EQ(reviews(R"({"has_photo":true,"limit":2,"after":{"created_date":"2024-05-24T09:30:00Z","id":"p479"}})"),
            (std::vector<std::string>{"p478", "p477"}));
}

TEST_F(ReputationQueries, OneReviewIsTheWholeRowOrNull) {
  EXPECT_EQ(ok("get_review_details", R"({"id":"nope"})"), "null");
  // The review exists but belongs to seller 2, and the answer is the same null as for an unknown
  // id.
  EXPECT_EQ(ok("get_review_details", R"({"id":"s2a"})"), "null");
  EXPECT_EQ(ok("get_review_details", R"({"id":"r004"})"),
            R"({"id":"r004","nm_id":100,"rating":3,"text":null,"pros":null,"cons":"100%","user_name":null,)"
            R"("created_date":"2024-04-01T04:00:00Z","answer_text":null,"answer_state":null,"answer_create_date":null,)"
            R"("photo_links_json":"[{\"fullSize\":\"f\",\"miniSize\":\"m\"}]","video_link":null,"video_preview":null,)"
            R"("matching_size":null,"order_status":null,"was_viewed":false,"bables_json":null,"product_name":null,)"
            R"("supplier_article":null,"brand_name":null,"size":null,"subject_id":null,"subject_name":null,)"
            R"("color":null,"last_order_shk_id":null,"last_order_created_at":null,"parent_feedback_id":null,)"
            R"("child_feedback_id":null,"supplier_feedback_valuation":null,"supplier_product_valuation":null,)"
            R"("raw_ref_sha":null,"seller_id":1,"synced_at":"2025-03-01T09:15:42+00:00"})");
}

TEST_F(ReputationQueries, QuestionsAnsweredOrNotNewestFirst) {
  std::vector<reputation::WbQuestionRow> rows;
  for (int i = 0; i < 60; ++i) rows.push_back(question(fmt::format("q{:02}", i), fmt::format("2024-05-01T00:{:02}:00", i)));
  // An empty answer text counts as unanswered here, unlike the empty `answer_state` of a review.
  // That leaves 11 and 59 as the answered questions.
  rows[10].answer_text = "";
  rows[11].answer_text = "a";
  rows[59].answer_text = "b";
  ASSERT_EQ(reputation::upsert_wb_questions(db(), rows), 60);
  EXPECT_EQ(listed("list_questions", R"({"is_answered":true})"), (std::vector<std::string>{"q59", "q11"}));
  // 58 questions are unanswered, but without a limit the page stops at 50.
  EXPECT_EQ(listed("list_questions", R"({"is_answered":false})").size(), 50u);
  // By position: answered, limit, offset. The unanswered ones from 58 down to 12 are 47 rows, so
  // skipping them lands on 10 and 9.
  EXPECT_EQ(listed("list_questions", R"([false,2,47])"), (std::vector<std::string>{"q10", "q09"}));
  EXPECT_EQ(listed("list_questions", R"({"limit":0})"), (std::vector<std::string>{"q59"}));
  EXPECT_TRUE(ok("list_questions", R"({"filter":{"limit":1}})")
                  .starts_with(R"([{"id":"q59","nm_id":100,"text":null,"state":null,"answer_text":"b",)"
                               R"("answer_create_date":null,"created_date":"2024-05-01T00:59:00","was_viewed":false,)"
                               R"("is_warned":false,)"));
}

TEST_F(ReputationQueries, AStoredRowThatDoesNotMapFailsTheCommand) {
  // SQLite keeps the text 'x' even in a column meant for integers, so the mismatch shows when the
  // row is read. r030 lies within the default page of 59 to 10, and one bad row fails the whole
  // list.
  run("UPDATE wb_reviews SET rating = 'x' WHERE id = 'r030'; UPDATE wb_questions SET nm_id = 1");
  EXPECT_EQ(refused("list_reviews", R"({"filter":{}})"),
            "list_reviews failed: Invalid column type Text at index: 2, name: rating");
  EXPECT_EQ(refused("get_review_details", R"({"id":"r030"})"),
            "get_review_details failed: Invalid column type Text at index: 2, name: rating");
  // Starting at 07:00 on 2 April, the list begins with r031 and no longer reads the damaged row,
  // so the command works again.
  EXPECT_EQ(ok("list_reviews", R"({"filter":{"date_from":"2024-04-02T07:00:00Z"}})").substr(0, 11), R"([{"id":"r05)");
}

}  // namespace
}  // namespace quillon::app::test

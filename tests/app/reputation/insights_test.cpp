// The review insights: which drawbacks say nothing, the complaint clusters with their quotes and
// return links, the tag themes, the size fit and the photo sample; and the command on a stored period.

#include "app/reputation/insights.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/reputation/store/reputation_store.h"
#include "core/json/json.h"
#include "tests/app/commands/command_test_support.h"
#include "tests/app/reputation/reputation_test_support.h"

namespace quillon::reputation {
namespace {

// The fields not named here keep their defaults, so a test that needs an order status or tags sets
// them on the returned row.
InsightReviewRow rated(std::int64_t rating, std::string cons, std::string text = "") {
  return {.rating = rating, .nm_id = 100, .text = std::move(text), .cons = std::move(cons)};
}

std::string json_of(const auto& value) { return json::write(value).value(); }

TEST(ReviewInsights, DrawbacksThatSayNothingAreEmpty) {
  // The whole text is compared after trimming and without regard to case: " НЕТ " says nothing,
  // while "нет." with its full stop and "минусов нет вообще" count as real drawbacks. A single
  // letter such as "я" is empty, but the two letters of "ок" are not.
  const struct {
    std::optional<std::string> cons;
    bool empty;
  } cases[] = {
      {std::nullopt, true},       {" НЕТ ", true},          {"нету", true},     {"—", true},
      {"n/a", true},              {"всё хорошо", true},     {"-", true},        {"я", true},
      {"Минусов не выявлено", true}, {"ок", false},         {"нет.", false},    {"минусов нет вообще", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_empty_cons(c.cons), c.empty) << c.cons.value_or("<none>");
}

TEST(ReviewInsights, OnlyLowRatingsReturnsOrRealDrawbacksAreClustered) {
  // Four stars are not low and "нет" is no real drawback, so the row is left out even though its
  // text holds "брак", a word that would match the quality theme.
  const std::vector<InsightReviewRow> four_stars{rated(4, "нет", "брак")};
  EXPECT_TRUE(cluster_review_themes(four_stars).empty());

  // The same "нет" at three stars is let in by the rating. The quote then comes from the text
  // because the drawbacks say nothing, and several matching words in one review still count once.
  const std::vector<InsightReviewRow> three_stars{rated(3, "нет", "Брак, шов разошёлся и сломан замок")};
  EXPECT_EQ(json_of(cluster_review_themes(three_stars)),
            R"([{"key":"quality","label":"Качество / пошив / брак","icon":"🧵","count":1,)"
            R"("sample_quotes":["Брак, шов разошёлся и сломан замок"],"linked_to_returns":false}])");

  InsightReviewRow returned = rated(5, "", "Пришло с пятном");
  // The leading blank and the capital letter check that the status is normalised before it is
  // compared. This status alone lets a five-star review into the clusters.
  returned.order_status = " Returned";
  const std::vector<InsightReviewRow> five_stars{returned};
  const auto clusters = cluster_review_themes(five_stars);
  ASSERT_EQ(clusters.size(), 1u);
  EXPECT_EQ(clusters[0].key, "delivery");
  EXPECT_TRUE(clusters[0].linked_to_returns);
  const auto insights = build_reputation_insights(five_stars);
  // The return is counted apart from the low ratings: this five-star review raises the first
  // figure and leaves the second at 0.
  EXPECT_EQ(insights.attention.rejected_returned_count, 1);
  EXPECT_EQ(insights.attention.low_rating_count, 0);
}

TEST(ReviewInsights, AReviewWithoutARatingIsNoLowOneAndNoPartOfAThemesAverage) {
  // A rating of 0 stands for no rating. Treated as a number it would pass for a very low one.
  InsightReviewRow unrated = rated(0, "нет", "брак");
  unrated.bables_json = R"(["цена"])";
  InsightReviewRow four = rated(4, "нет");
  four.bables_json = R"(["цена"])";
  const std::vector<InsightReviewRow> rows{unrated, four};
  // Neither row qualifies: the unrated one is not low, four stars are not low, and "нет" is no
  // real drawback in either.
  EXPECT_TRUE(cluster_review_themes(rows).empty());
  const auto insights = build_reputation_insights(rows);
  EXPECT_EQ(insights.total_reviews, 2);
  EXPECT_EQ(insights.attention.low_rating_count, 0);
  // The unrated review is left out of both the count and the average. Taking it in would give 2
  // reviews at (0 + 4) / 2 = 2.0 and move the tag to the negative themes.
  EXPECT_EQ(json_of(group_tag_themes(rows).positive), R"([{"label":"цена","count":1,"avg_rating":4.0}])");
}

TEST(ReviewInsights, ClustersCountEachReviewOncePerThemeMostMatchedFirst) {
  // Rows 1 to 3 give size 3, rows 2, 4 and 5 give mismatch 3, and row 1 gives quality 1. The
  // counts add up to 7 for 5 reviews because a review may belong to more than one theme.
  const std::vector<InsightReviewRow> rows{
      rated(2, "размер не тот и брак"),         // size and quality
      rated(1, "Цвет другой", "Мал в плечах"),  // mismatch, and size through the text
      rated(3, "совсем мал", "пришёл"),         // size through the blank joining drawbacks and text
      rated(1, "", "цвет не тот"),              // mismatch, quoted from the text
      rated(2, "Цвет другой"),                  // mismatch, the same quote again
  };
  const auto clusters = cluster_review_themes(rows);
  ASSERT_EQ(clusters.size(), 3u);
  EXPECT_EQ(clusters[0].key, "size");
  EXPECT_EQ(clusters[0].count, 3);
  EXPECT_EQ(clusters[1].key, "mismatch") << "three as well, but later in the theme table";
  // The repeated quote appears once though its review still counts, and quotes keep the order in
  // which the reviews came.
  EXPECT_EQ(clusters[1].sample_quotes, (std::vector<std::string>{"Цвет другой", "цвет не тот"}));
  EXPECT_EQ(clusters[2].key, "quality");
  EXPECT_EQ(clusters[2].count, 1);
}

// The piece is appended whole each time, so a Cyrillic letter of two UTF-8 bytes is never split:
// 126 copies are 126 characters but 252 bytes.
std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(ReviewInsights, QuotesAreOneLineCutAtOneHundredTwentyCharactersAndAtMostThree) {
  const std::string long_cons = "Брак" + repeated("а", 126);  // 130 characters
  // The first row mixes line breaks, a run of blanks and a no-break space, which must all shrink
  // to single blanks, with the ends trimmed.
  const std::vector<InsightReviewRow> rows{rated(1, "  Брак\n\n  на \u00A0 рукаве  "), rated(1, long_cons),
                                           rated(2, "брак третий"), rated(2, "брак четвёртый")};
  const auto clusters = cluster_review_themes(rows);
  ASSERT_EQ(clusters.size(), 1u);
  EXPECT_EQ(clusters[0].count, 4) << "the fourth review counts without a quote";
  // The cut keeps 120 characters, the 4 of "Брак" and 116 more, and the ellipsis is added on top
  // of them. Counting bytes would cut the Cyrillic text at about half that length.
  EXPECT_EQ(clusters[0].sample_quotes,
            (std::vector<std::string>{"Брак на рукаве", "Брак" + repeated("а", 116) + "…", "брак третий"}));
}

TEST(ReviewInsights, TagsSplitOnTheirRoundedAverageAndKeepTwentyFourOfEach) {
  const auto tagged = [](std::int64_t rating, std::string bables) {
    return InsightReviewRow{.rating = rating, .bables_json = std::move(bables)};
  };
  std::vector<InsightReviewRow> rows;
  // "цена": 4, 4, 4, 4 → 4.0; "размер": 3.99 needs 399 / 100.
  for (int i = 0; i < 4; ++i) rows.push_back(tagged(4, R"(["цена"," "])"));
  // Together with the three-star row after the loop this makes (99 × 4 + 3) / 100 = 3.99. That
  // stays below 4.0 after rounding to two places, so the tag lands among the negative ones.
  for (int i = 0; i < 99; ++i) rows.push_back(tagged(4, R"(["размер"])"));
  rows.push_back(tagged(3, R"(["размер"])"));
  rows.push_back(tagged(1, R"([1, 2])"));
  rows.push_back(tagged(1, "not json"));
  rows.push_back(tagged(1, R"({"a":"b"})"));
  // The blank tag, the list of numbers, the broken JSON and the object must all drop out without a
  // theme or an error, which the exact lists below confirm.
  auto themes = group_tag_themes(rows);
  EXPECT_EQ(json_of(themes.positive), R"([{"label":"цена","count":4,"avg_rating":4.0}])");
  EXPECT_EQ(json_of(themes.negative), R"([{"label":"размер","count":100,"avg_rating":3.99}])");

  rows.clear();
  // Both spellings trim to the same label, so one review adds 2 to it. Tags count each occurrence,
  // unlike the clusters, which count a review once per theme.
  for (int i = 0; i < 30; ++i) rows.push_back(tagged(5, fmt::format(R"(["  tag {:02} ", "tag {:02}"])", i, i)));
  // Labels keep their case. If "Tag 29" were folded into "tag 29", that label would reach 3 and
  // lead the list instead of "tag 00".
  rows.push_back(tagged(5, R"(["Tag 29"])"));
  themes = group_tag_themes(rows);
  ASSERT_EQ(themes.positive.size(), 24u);
  EXPECT_EQ(themes.positive.front().label, "tag 00") << "trimmed, counted twice, ties by label";
  EXPECT_EQ(themes.positive.front().count, 2);
  EXPECT_EQ(themes.positive.back().label, "tag 23");
  EXPECT_TRUE(themes.negative.empty());
}

TEST(ReviewInsights, SizeFitNeedsFifteenPercentOfTheReviews) {
  const auto with_size = [](std::int64_t nm_id, std::optional<std::string> name, std::optional<std::string> size) {
    return InsightReviewRow{
        .rating = 5, .nm_id = nm_id, .product_name = std::move(name), .matching_size = std::move(size)};
  };
  // These three are the only usable marks among 20 reviews: 3 / 20 is exactly 15 percent, which is
  // enough. "Smaller " has to be trimmed and lowered to count, and SKU 7 takes its name from the
  // second row because the first one is empty.
  std::vector<InsightReviewRow> rows{with_size(7, "", "Smaller "), with_size(7, "Платье", "ok"),
                                     with_size(3, std::nullopt, "bigger")};
  // An empty mark and the unknown word "fits" both count as no mark, so SKU 9 adds to the total of
  // reviews but gets no entry of its own.
  for (int i = 0; i < 17; ++i) rows.push_back(with_size(9, "Без отметки", i % 2 ? "" : "fits"));
  EXPECT_EQ(json_of(compute_size_fit(rows)),
            R"({"available":true,"coverage_pct":15.0,"skus":[)"
            R"({"nm_id":7,"product_name":"Платье","with_size":2,"ok":1,"smaller":1,"bigger":0},)"
            R"({"nm_id":3,"product_name":"","with_size":1,"ok":0,"smaller":0,"bigger":1}]})");
  // Taking one mark away leaves 2 / 20 = 10 percent, below the limit. The coverage is still
  // reported, just flagged as not available.
  rows[2].matching_size = std::nullopt;
  const auto two_of_twenty = compute_size_fit(rows);
  EXPECT_EQ(two_of_twenty.coverage_pct, 10.0);
  EXPECT_FALSE(two_of_twenty.available);
}

TEST(ReviewInsights, PhotosTakeTheMiniSizeAndTwelveSamples) {
  // Anything but a JSON list gives no URLs. Within a list, a missing miniSize falls back to
  // fullSize ("f2"), but a miniSize that is null does not, so "f3" is lost; the number and the
  // object without either key are skipped.
  const struct {
    std::optional<std::string> links;
    std::vector<std::string> urls;
  } cases[] = {
      {std::nullopt, {}},
      {"", {}},
      {"null", {}},
      {"[not json", {}},
      {R"({"miniSize":"m"})", {}},
      {R"([{"fullSize":"f1","miniSize":"m1"},{"fullSize":"f2"},{"fullSize":"f3","miniSize":null},7,{"x":1}])",
       {"m1", "f2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_photo_urls(c.links), c.urls) << c.links.value_or("<none>");

  std::string twenty = "[";
  // Doubled braces print as single ones in fmt, and the comma goes before every element except the
  // first.
  for (int i = 0; i < 20; ++i) twenty += fmt::format(R"({}{{"miniSize":"p{}"}})", i ? "," : "", i);
  twenty += "]";
  const std::vector<InsightReviewRow> rows{{.rating = 5, .photo_links_json = twenty},
                                           {.rating = 4, .photo_links_json = "[]"},
                                           {.rating = 3, .photo_links_json = R"([{"miniSize":"later"}])"}};
  const ReviewPhotos photos = collect_photo_samples(rows);
  // The count is of reviews with photos, not of photos: the empty list does not count, and the
  // twenty links of the first review count once. They already fill the twelve samples, so "later"
  // is never taken.
  EXPECT_EQ(photos.count, 2);
  ASSERT_EQ(photos.sample_urls.size(), 12u);
  EXPECT_EQ(photos.sample_urls.back(), "p11") << "all from the first review";
}

}  // namespace
}  // namespace quillon::reputation

namespace quillon::app::test {
namespace {

using reputation::test::review;

// Adds nothing to CommandTest but a suite name of its own.
class ReputationInsightsCommand : public CommandTest {};

constexpr std::string_view may = R"({"dateFrom":"2024-05-01T00:00:00Z","dateTo":"2024-05-31T23:59:59Z"})";

TEST_F(ReputationInsightsCommand, AnEmptyPeriodAnswersZerosAndEmptyLists) {
  // Even with no reviews every key is present, with zeros and empty lists in place of nulls, and
  // the coverage of 0 out of 0 is 0.0.
  EXPECT_EQ(ok("get_reputation_insights", may),
            R"({"total_reviews":0,"themes_positive":[],"themes_negative":[],"attention":)"
            R"({"low_rating_count":0,"rejected_returned_count":0,"cons_count":0,"clusters":[]},"size_fit":)"
            R"({"available":false,"coverage_pct":0.0,"skus":[]},"photos":{"count":0,"sample_urls":[]}})");
}

TEST_F(ReputationInsightsCommand, ReadsThePeriodsStoredReviews) {
  auto in_may = review("in", "2024-05-20T10:00:00Z", 2);
  in_may.cons = "Шов разошёлся";
  in_may.bables_json = R"(["качество"])";
  // This review falls just after the period. If it were read, the total, the low ratings and the
  // drawbacks would each be 2.
  auto in_june = review("out", "2024-06-01T10:00:00Z", 1);
  in_june.cons = "брак";
  ASSERT_TRUE(upsert_wb_reviews(db(), std::vector{in_may, in_june}).has_value());
  const std::string answer = ok("get_reputation_insights", may);
  EXPECT_TRUE(answer.starts_with(R"({"total_reviews":1,"themes_positive":[],"themes_negative":[{"label":"качество",)"
                                 R"("count":1,"avg_rating":2.0}],"attention":{"low_rating_count":1,)"
                                 R"("rejected_returned_count":0,"cons_count":1,"clusters":[{"key":"quality",)"))
      << answer;
  EXPECT_TRUE(answer.contains(R"("sample_quotes":["Шов разошёлся"])")) << answer;
}

TEST_F(ReputationInsightsCommand, RefusesAMissingBoundAndAnswersAFailedRead) {
  // The missing key is refused before the reviews are read, so the message names the argument.
  // Only the call after the table is dropped gives a storage failure.
  EXPECT_EQ(refused("get_reputation_insights", R"({"dateFrom":"2024-05-01"})"),
            "invalid args `dateTo` for command `get_reputation_insights`: command get_reputation_insights missing "
            "required key dateTo");
  run("DROP TABLE wb_reviews");
  EXPECT_TRUE(refused("get_reputation_insights", may).starts_with("get_reviews_for_insights failed: "));
}

}  // namespace
}  // namespace quillon::app::test

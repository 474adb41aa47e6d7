// The low-rating alerts of freshly stored reviews: which ratings raise one, their texts, the cut of
// long snippets by characters, and the link of an id with route characters.

#include "app/reputation/notifications.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/reputation/reputation_test_support.h"

namespace quillon::reputation::test {
namespace {

// Passed in as the sync time and expected back as the alert's creation time, so a mix-up with the
// review's own date would show.
constexpr std::string_view synced_at = "2026-12-15T12:00:00+00:00";

std::string repeat(std::string_view text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

TEST(ReviewNotification, OneStarIsCriticalWithTheProductAndTheCons) {
  WbReviewRow row = review("fb-1star", "2024-09-26T10:20:48+03:00", 1);
  row.nm_id = 987654321;
  row.product_name = "ВАЗ";
  // The text and the pros are filled as well, so the body below proves that the cons go first.
  row.text = "Спасибо, всё подошло";
  row.pros = "Удобный";
  row.cons = "Шов разошёлся после стирки";
  const auto built = build_review_notification(row, synced_at);
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(built->type, "review_1star");
  EXPECT_EQ(built->severity, "critical");
  EXPECT_EQ(built->source_table, "wb_reviews");
  EXPECT_EQ(built->source_id, "fb-1star");
  EXPECT_EQ(built->title, "Новый 1★ отзыв на «ВАЗ»");
  EXPECT_EQ(built->body, "Шов разошёлся после стирки");
  EXPECT_EQ(built->action_url, "/monitoring?tab=reputation&review=fb-1star");
  // The ids are typed: nm_id is a number and review_id a string.
  EXPECT_EQ(built->metadata_json, R"({"rating":1,"nm_id":987654321,"review_id":"fb-1star"})");
  EXPECT_EQ(built->created_at, synced_at);
  EXPECT_EQ(built->seller_id, 1);
}

TEST(ReviewNotification, TextsOfTheCases) {
  // Ratings 1 and 2 raise an alert; 0, which means no rating, and 3 to 5 do not. The body takes
  // the cons, then the text, then a fixed sentence that differs by star, and an empty string is
  // passed over just like a missing one. An empty product name gives way to the nm_id.
  const struct Case {
    const char* name;
    std::int32_t rating;
    std::optional<std::string> product_name, text, cons;
    // The limit of 100 counts characters, not bytes: 100 Cyrillic letters, 200 bytes in UTF-8,
    // stay whole, and the 101st is replaced by an ellipsis.
    std::optional<std::string> title, body;  // none: no notification
  } cases[] = {
      {"0 stars", 0, {}, "x", {}, {}, {}},
      {"3 stars", 3, {}, "x", {}, {}, {}},
      {"4 stars", 4, {}, "x", {}, {}, {}},
      {"5 stars", 5, {}, "x", {}, {}, {}},
      {"2 stars, empty texts and name", 2, "", "", "", "Новый 2★ отзыв на nm_id 100", "Оценка ниже среднего — стоит ответить"},
      {"1 star without texts", 1, {}, {}, {}, "Новый 1★ отзыв на nm_id 100", "Низкая оценка без текста — проверьте детали"},
      {"the text when cons are empty", 2, "П", "Плохо", "", "Новый 2★ отзыв на «П»", "Плохо"},
      {"100 Cyrillic characters whole", 1, {}, repeat("я", 100), {}, "Новый 1★ отзыв на nm_id 100", repeat("я", 100)},
      {"101 cut to 100", 1, {}, {}, repeat("я", 101), "Новый 1★ отзыв на nm_id 100", repeat("я", 100) + "…"},
  };
  for (const Case& c : cases) {
    WbReviewRow row = review("r", "2024-05-20T10:00:00Z", c.rating);
    row.product_name = c.product_name;
    row.text = c.text;
    row.cons = c.cons;
    const auto built = build_review_notification(row, synced_at);
    // This must be fatal: a mismatch would leave one of the two optionals empty, and the lines
    // below dereference both.
    ASSERT_EQ(built.has_value(), c.title.has_value()) << c.name;
    if (!built) continue;
    EXPECT_EQ(built->title, *c.title) << c.name;
    EXPECT_EQ(built->body, *c.body) << c.name;
    EXPECT_EQ(built->severity, c.rating == 1 ? "critical" : "warning") << c.name;
  }
}

TEST(ReviewNotification, TheLinkEncodesTheIdWhichStaysWholeElsewhere) {
  const auto built = build_review_notification(review("a&b#c\"", "2024-05-20T10:00:00Z", 2), synced_at);
  ASSERT_TRUE(built.has_value());
  // Left as it is, "&" would end the review parameter and "#" would start the fragment, so the
  // link would lose the rest of the id.
  EXPECT_EQ(built->action_url, "/monitoring?tab=reputation&review=a%26b%23c%22");
  EXPECT_EQ(built->source_id, "a&b#c\"");
  // JSON needs only the quote escaped, so "&" and "#" stay as they are.
  EXPECT_EQ(built->metadata_json, R"({"rating":2,"nm_id":100,"review_id":"a&b#c\""})");
}

}  // namespace
}  // namespace quillon::reputation::test

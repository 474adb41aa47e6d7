// Template rendering: placeholders and their defaults, chained replacement, unresolved tokens, the
// length limits in characters, and the choice of a template.

#include "app/responses/template_rendering.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/time/fake_clock.h"

namespace quillon::responses {
namespace {

// One rendering. The review given to `set_review` is empty except for its rating of 5.
struct RenderCase {
  std::string template_text;
  std::function<void(reputation::WbReviewRow&)> set_review;
  std::string expected;  // the text, or the error's display text
};

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(TemplateRendering, GivesTheTextOrTheReason) {
  using V = reputation::WbReviewRow;
  const auto none = [](V&) {};
  // Replacement is chained: a user name of "{productName}" turns into the product's name, and one
  // of "{x}" is refused like an unknown token in the template itself. Braces around nothing or
  // around Russian words are plain text. Only the first character of a name is raised, so "ßa"
  // gives "SSa" and a leading space leaves "анна" as it is. Lengths are taken after replacement:
  // "{rating}" becomes "5", one character short of the minimum.
  const RenderCase cases[] = {
      {"Спасибо, {userName}! Рады, что вам понравилось 💚", [](V& v) { v.user_name = "анна"; },
       "Спасибо, Анна! Рады, что вам понравилось 💚"},
      {"Огромное спасибо за фото, {userName}! Рады, что {productName} вам подходит.",
       [](V& v) { v.user_name = "ßa"; v.product_name = "Платье Лето"; },
       "Огромное спасибо за фото, SSa! Рады, что Платье Лето вам подходит."},
      {"Благодарим за оценку, {userName}! Рады, что выбрали бренд {brandName}.", none,
       "Благодарим за оценку, покупатель! Рады, что выбрали бренд наш бренд."},
      {"{matchingSizeText}, {orderStatusText}, {rating}★",
       [](V& v) { v.matching_size = "smaller"; v.order_status = "returned"; v.rating = 2; }, "маломерит, вернул, 2★"},
      {"{matchingSizeText}, {orderStatusText}", [](V& v) { v.matching_size = "Smaller"; },
       "не указано, не указано"},
      {"Привет, {userName}", [](V& v) { v.user_name = "{productName}"; v.product_name = "Шарф"; }, "Привет, Шарф"},
      {"Привет, {userName}", [](V& v) { v.user_name = " анна"; }, "Привет,  анна"},
      {"Привет, {userName}", [](V& v) { v.user_name = "{x}"; }, "Unresolved token in template: {x}"},
      {"Спасибо, {name}!", none, "Unresolved token in template: {name}"},
      {"Спасибо {}!", none, "Спасибо {}!"},
      {"Спасибо {за отзыв}!", none, "Спасибо {за отзыв}!"},
      {"{a\n{b}", none, "Unresolved token in template: {b}"},
      {"{rating}", none, "Rendered text is too short: 1 chars (minimum 2)"},
      {" ", none, "Rendered text is too short: 1 chars (minimum 2)"},
      {repeated("я", 5000), none, repeated("я", 5000)},
      {repeated("я", 5001), none, "Rendered text is too long: 5001 chars (maximum 5000)"},
      {"", [](V& v) { v.user_name = "{x}"; }, "Template is empty"},
  };
  for (const RenderCase& c : cases) {
    reputation::WbReviewRow review;
    // Set before the case's own change, so that a case can replace it, as the one with rating 2
    // does.
    review.rating = 5;
    c.set_review(review);
    const auto rendered = render_template(c.template_text, review);
    // Success and failure are compared as one string, so a case that fails where it should render
    // shows its reason in the test output.
    EXPECT_EQ(rendered ? *rendered : display_text(rendered.error()), c.expected) << c.template_text.substr(0, 40);
  }
}

// Leaves the text unset, since the choice is checked by id, group and enabled alone.
ResponseTemplateRow variant(std::int64_t id, std::int64_t group, bool enabled = true) {
  ResponseTemplateRow row;
  row.id = id;
  row.group_id = group;
  row.enabled = enabled;
  return row;
}

TEST(TemplateChoice, LowestIdWithoutChanceElseByTheClock) {
  const std::vector<ResponseTemplateRow> templates{variant(1, 1), variant(2, 2, false), variant(3, 2),
                                                   variant(4, 2), variant(5, 2),        variant(6, 3, false)};
  // The clock stands in for chance. Group 2 has the enabled templates 3, 4 and 5, and 10
  // nanoseconds leave a remainder of 1, which is the second of them, id 4. Disabled template 2
  // must not be counted, or the remainder and the choice would change.
  time::FakeClock clock{time::UtcInstant{std::chrono::nanoseconds{10}}};
  time::ScopedClock in_use{clock};
  EXPECT_EQ(pick_template(templates, 2, false)->id, 3);
  EXPECT_EQ(pick_template(templates, 2, true)->id, 4);  // 10 modulo 3 candidates
  // Group 3 has only a disabled template, so there are no candidates to divide by and the answer
  // must be empty.
  EXPECT_EQ(pick_template(templates, 3, true), std::nullopt);
  EXPECT_EQ(pick_template(templates, 9, false), std::nullopt);
}

}  // namespace
}  // namespace quillon::responses

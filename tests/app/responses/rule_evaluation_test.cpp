// Rule evaluation: the seeded rules on the fixture reviews, and a table of single conditions with
// their edge cases (unreadable JSON, patterns that do not compile or run into their limits).

#include "app/responses/rule_evaluation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/responses/store/rules_store.h"
#include "core/json/json.h"
#include "tests/app/responses/responses_test_support.h"

namespace quillon::responses::test {
namespace {

class SeededRules : public ResponsesTest {};

// What one review must come to. An empty `group` means that the decision names no template group.
struct SeededCase {
  std::string review;
  std::optional<std::int64_t> rule_id;
  std::string action;
  std::optional<std::int64_t> group;
};

TEST_F(SeededRules, DecideTheFixtureReviews) {
  const auto rules = list_response_rules(db(), 1).value();
  // R2 and R8 differ only in how an empty photo list is written, yet they reach different rules:
  // "[]" counts as no photo and gives rule 2, while "[ ]" counts as having photos and gives rule
  // 3, as the real photo of R3 does.
  const SeededCase cases[] = {
      {"R1", 1, "complain", std::nullopt}, {"R2", 2, "suggest", 1}, {"R3", 3, "suggest", 2},
      {"R8", 3, "suggest", 2},             {"R4", 4, "suggest", 3}, {"R6", 5, "suggest", 4},
      {"R7", 9, "manual", std::nullopt},   {"R5", 2, "suggest", 1},
  };
  for (const SeededCase& c : cases) {
    const RuleDecision decision = evaluate_rules(fixture_review(c.review), rules);
    EXPECT_EQ(decision.rule_id, c.rule_id) << c.review;
    EXPECT_EQ(decision.action, c.action) << c.review;
    EXPECT_EQ(decision.template_group_id, c.group) << c.review;
    // R7 ends in "manual" through seeded rule 9. The fallback gives the same action, so only this
    // flag and the rule id tell the two apart.
    EXPECT_FALSE(decision.is_default_fallback);
  }
}

// Sets no condition at all, so the rule holds for every review until a test narrows it.
ResponseRuleRow rule(std::int64_t id) {
  ResponseRuleRow row;
  row.id = id;
  row.name = "rule " + std::to_string(id);
  row.action = "suggest";
  return row;
}

// Has no text, tags, photos or subject. The rating 5 and product 123 are what the rating and
// product cases compare with.
reputation::WbReviewRow plain_review() {
  reputation::WbReviewRow review;
  review.id = "x";
  review.rating = 5;
  review.nm_id = 123;
  return review;
}

// One condition on one review. Both functions change fresh objects, so no case sees what another
// has set.
struct ConditionCase {
  const char* name;
  std::function<void(ResponseRuleRow&)> set_rule;
  std::function<void(reputation::WbReviewRow&)> set_review;
  bool matches;
};

TEST(RuleConditions, EachHoldsOrFailsAsItsFieldSays) {
  using R = ResponseRuleRow;
  using V = reputation::WbReviewRow;
  const auto none = [](V&) {};
  // Some results are easy to get wrong. A minimum of 4 with a maximum of 2 holds for no rating,
  // not even 3. An empty keyword list never matches, though an empty product list sets no limit. A
  // missing subject compares as 0. The pattern "Спасибо нет$" holds because text and cons are
  // joined with a space. The runaway pattern can split 5000 letters in a huge number of ways
  // before the final "b" defeats it, and must come out as not matching.
  const ConditionCase cases[] = {
      {"min above max", [](R& r) { r.rating_min = 4; r.rating_max = 2; }, [](V& v) { v.rating = 3; }, false},
      {"5 to 5", [](R& r) { r.rating_min = 5; r.rating_max = 5; }, none, true},
      {"no text, but pros", [](R& r) { r.has_text = false; }, [](V& v) { v.pros = "ok"; }, false},
      {"text of one space in cons", [](R& r) { r.has_text = true; }, [](V& v) { v.cons = " "; }, true},
      {"no photos: null", [](R& r) { r.has_photo = false; }, [](V& v) { v.photo_links_json = "null"; }, true},
      {"no photos: empty", [](R& r) { r.has_photo = false; }, [](V& v) { v.photo_links_json = ""; }, true},
      {"photos: [ ]", [](R& r) { r.has_photo = false; }, [](V& v) { v.photo_links_json = "[ ]"; }, false},
      {"size by case", [](R& r) { r.matching_size = "smaller"; }, [](V& v) { v.matching_size = "Smaller"; }, false},
      {"empty size sets nothing", [](R& r) { r.matching_size = ""; }, none, true},
      {"keyword in tag", [](R& r) { r.bable_keywords_json = R"(["РАЗМЕР"])"; },
       [](V& v) { v.bables_json = R"(["Маломерит по размеру"])"; }, true},
      {"keyword without tags", [](R& r) { r.bable_keywords_json = R"(["размер"])"; }, none, false},
      {"empty keyword list", [](R& r) { r.bable_keywords_json = "[]"; }, [](V& v) { v.bables_json = R"(["a"])"; },
       false},
      {"empty keyword", [](R& r) { r.bable_keywords_json = R"([""])"; }, [](V& v) { v.bables_json = R"(["a"])"; },
       true},
      {"unreadable keywords", [](R& r) { r.bable_keywords_json = "[размер"; },
       [](V& v) { v.bables_json = R"(["размер"])"; }, false},
      {"pattern that does not compile", [](R& r) { r.text_regex = "("; }, [](V& v) { v.text = "("; }, false},
      {"empty pattern, no text", [](R& r) { r.text_regex = ""; }, none, true},
      {"(?i) over Cyrillic", [](R& r) { r.text_regex = "(?i)купи у нас"; }, [](V& v) { v.text = "КУПИ у нас"; },
       true},
      {"subject joins text and cons", [](R& r) { r.text_regex = "Спасибо нет$"; },
       [](V& v) { v.text = "Спасибо"; v.cons = "нет"; }, true},
      {"runaway pattern", [](R& r) { r.text_regex = "(a+)+$"; },
       [](V& v) { v.text = std::string(5000, 'a') + "b"; }, false},
      {"products: fraction", [](R& r) { r.nm_id_filter_json = "[1.5]"; }, none, false},
      {"products: empty", [](R& r) { r.nm_id_filter_json = "[]"; }, none, true},
      {"products: 123", [](R& r) { r.nm_id_filter_json = " [123] "; }, none, true},
      {"products: not JSON", [](R& r) { r.nm_id_filter_json = "123,"; }, none, false},
      {"subjects: 0 without subject", [](R& r) { r.subject_filter_json = "[0]"; }, none, true},
      {"subjects: 0 with subject", [](R& r) { r.subject_filter_json = "[0]"; }, [](V& v) { v.subject_id = 4; },
       false},
  };
  for (const ConditionCase& c : cases) {
    ResponseRuleRow tested = rule(1);
    c.set_rule(tested);
    reputation::WbReviewRow review = plain_review();
    c.set_review(review);
    // The first rule that holds wins, and rule 2 has no conditions. So id 1 means that the tested
    // condition held and id 2 that it failed, while an unreadable field that stopped the whole
    // evaluation would give neither.
    const std::vector<ResponseRuleRow> rules{tested, rule(2)};
    EXPECT_EQ(evaluate_rules(review, rules).rule_id, c.matches ? 1 : 2) << c.name;
  }
}

TEST(RuleConditions, NoRuleOrOnlyDisabledOnesFallBackToManual) {
  ResponseRuleRow disabled = rule(1);
  disabled.enabled = false;
  for (const std::vector<ResponseRuleRow>& rules : {std::vector<ResponseRuleRow>{}, {disabled}}) {
    // Comparing the written JSON checks the fallback's values together with the key names, their
    // order and the nulls for the absent rule and group.
    EXPECT_EQ(json::write(evaluate_rules(plain_review(), rules)).value(),
              R"({"rule_id":null,"rule_name":null,"action":"manual","template_group_id":null,"is_default_fallback":true})");
  }
}

TEST(RuleConditions, AnUnknownActionIsReturnedAsStored) {
  ResponseRuleRow odd = rule(3);
  odd.action = "Manual";
  // Rule 4 would answer "suggest", so "Manual" shows that the odd rule is neither skipped nor
  // changed to a known spelling.
  const std::vector<ResponseRuleRow> rules{odd, rule(4)};
  EXPECT_EQ(evaluate_rules(plain_review(), rules).action, "Manual");
}

}  // namespace
}  // namespace quillon::responses::test

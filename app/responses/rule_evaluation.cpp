/*
 * Picks the response rule for a review in two stages. Building a RuleEvaluator parses each rule's
 * JSON arrays, lower-cases its keywords and compiles its pattern; decide then walks the prepared
 * rules in the given order and stops at the first enabled one that matches accepts. A condition
 * the rule leaves unset is skipped, while one that is set but unreadable stays in place and fails
 * the rule. The prepared rules point at the caller's rows instead of copying them.
 */
#include "app/responses/rule_evaluation.h"

#include <algorithm>

#include "core/json/json.h"
#include "core/json/record.h"
#include "core/text/lower_case.h"

namespace quillon::responses {

const json::RecordTable& RuleDecision::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RuleDecision", {
      field<&RuleDecision::rule_id>("rule_id", optional),
      field<&RuleDecision::rule_name>("rule_name", optional),
      field<&RuleDecision::action>("action"),
      field<&RuleDecision::template_group_id>("template_group_id", optional),
      field<&RuleDecision::is_default_fallback>("is_default_fallback"),
  }};
  return table;
}

namespace {

// Folds every read failure into none, so callers cannot tell malformed JSON from an array of the
// wrong element type.
template <class T>
std::optional<std::vector<T>> read_array(std::string_view text) {
  auto array = json::read<std::vector<T>>(text, json::Use::stored_data);
  if (!array) return std::nullopt;
  return std::move(*array);
}

// A filter as its condition: none for a filter that is not set; an unreadable one as no array.
struct IdFilter {
  bool readable = false;
  std::vector<std::int64_t> ids;

  explicit IdFilter(std::string_view text) {
    if (auto array = read_array<std::int64_t>(text)) {
      readable = true;
      ids = std::move(*array);
    }
  }
  // `readable` has to be tested as well as `ids`, because a failed read also leaves `ids` empty.
  // "[5,7]" holds 7 but not 6, "[]" holds both, and "[5," holds neither.
  bool holds(std::int64_t value) const {
    return readable && (ids.empty() || std::ranges::find(ids, value) != ids.end());
  }
};

bool non_empty(const std::optional<std::string>& text) { return text && !text->empty(); }

bool has_text(const reputation::WbReviewRow& review) {
  return non_empty(review.text) || non_empty(review.pros) || non_empty(review.cons);
}

bool has_photos(const reputation::WbReviewRow& review) {
  const auto& links = review.photo_links_json;
  // Compared as text without parsing, so "[ ]" with a space inside counts as having photos.
  return non_empty(links) && *links != "[]" && *links != "null";
}

// Text "Good" and pros "Fast" without cons give "Good Fast ", trailing space included, which
// matters to patterns anchored with $. A field that is present but empty still adds its space.
std::string pattern_subject(const reputation::WbReviewRow& review) {
  std::string subject;
  if (review.text) subject += *review.text + " ";
  if (review.pros) subject += *review.pros + " ";
  if (review.cons) subject += *review.cons;
  return subject;
}

// The rule's value, when present and not empty, must equal the review's.
bool equal_when_set(const std::optional<std::string>& wanted, const std::optional<std::string>& given) {
  // Both sides are optionals, so a review without the value never equals a wanted one that is set.
  return !non_empty(wanted) || given == wanted;
}

}  // namespace

// A rule with its conditions parsed ahead. In each optional, none means the rule does not set that
// condition.
struct RuleEvaluator::Prepared {
  // Points into the span given to the constructor; moving or reallocating those rows leaves it
  // dangling.
  const ResponseRuleRow* rule;
  // Lower-cased; none when the rule sets no keywords, an empty list when they cannot be read.
  std::optional<std::vector<std::string>> keywords;
  std::optional<RulePattern> pattern;
  std::optional<IdFilter> products;
  std::optional<IdFilter> subjects;
};

RuleEvaluator::RuleEvaluator(std::span<const ResponseRuleRow> rules) {
  rules_.reserve(rules.size());
  for (const ResponseRuleRow& rule : rules) {
    Prepared prepared{.rule = &rule, .keywords = {}, .pattern = {}, .products = {}, .subjects = {}};
    if (rule.bable_keywords_json) {
      // Created before the read, so unreadable JSON leaves an empty list, which no tag can
      // satisfy, and not none, which would drop the condition.
      prepared.keywords.emplace();
      for (const std::string& keyword : read_array<std::string>(*rule.bable_keywords_json).value_or(std::vector<std::string>{})) {
        prepared.keywords->push_back(text::lower_case(keyword));
      }
    }
    if (rule.text_regex) prepared.pattern.emplace(*rule.text_regex);
    if (rule.nm_id_filter_json) prepared.products.emplace(*rule.nm_id_filter_json);
    if (rule.subject_filter_json) prepared.subjects.emplace(*rule.subject_filter_json);
    rules_.push_back(std::move(prepared));
  }
}

// Defaulted here and not in the header, because the vector's element type is complete only in this
// file.
RuleEvaluator::RuleEvaluator(RuleEvaluator&&) noexcept = default;
RuleEvaluator& RuleEvaluator::operator=(RuleEvaluator&&) noexcept = default;
RuleEvaluator::~RuleEvaluator() = default;

bool RuleEvaluator::matches(const Prepared& prepared, const reputation::WbReviewRow& review) const {
  const ResponseRuleRow& rule = *prepared.rule;
  if (rule.rating_min && review.rating < *rule.rating_min) return false;
  if (rule.rating_max && review.rating > *rule.rating_max) return false;
  // Three-way: none ignores the text, true demands some, false demands that there is none.
  if (rule.has_text && *rule.has_text != has_text(review)) return false;
  if (rule.has_photo && *rule.has_photo != has_photos(review)) return false;
  if (!equal_when_set(rule.matching_size, review.matching_size)) return false;
  if (!equal_when_set(rule.order_status, review.order_status)) return false;
  if (prepared.keywords) {
    const auto tags = review.bables_json ? read_array<std::string>(*review.bables_json) : std::nullopt;
    if (!tags) return false;
    std::vector<std::string> lowered;
    for (const std::string& tag : *tags) lowered.push_back(text::lower_case(tag));
    const bool found = std::ranges::any_of(*prepared.keywords, [&](const std::string& keyword) {
      // A substring test: keyword "size" is found in the tag "wrong size".
      return std::ranges::any_of(lowered, [&](const std::string& tag) { return tag.find(keyword) != std::string::npos; });
    });
    if (!found) return false;
  }
  if (prepared.pattern && !prepared.pattern->found_in(pattern_subject(review))) return false;
  if (prepared.products && !prepared.products->holds(review.nm_id)) return false;
  if (prepared.subjects && !prepared.subjects->holds(review.subject_id.value_or(0))) return false;
  return true;
}

// Disabled rules are prepared too but passed over here. With A disabled and B and C both matching,
// B decides.
RuleDecision RuleEvaluator::decide(const reputation::WbReviewRow& review) const {
  for (const Prepared& prepared : rules_) {
    const ResponseRuleRow& rule = *prepared.rule;
    if (!rule.enabled || !matches(prepared, review)) continue;
    return RuleDecision{rule.id, rule.name, rule.action, rule.template_group_id, false};
  }
  return RuleDecision{std::nullopt, std::nullopt, "manual", std::nullopt, true};
}

// Prepares all the rules again on each call; for many reviews, keep one RuleEvaluator. The
// decision owns its strings, so it outlives the temporary evaluator.
RuleDecision evaluate_rules(const reputation::WbReviewRow& review, std::span<const ResponseRuleRow> rules) {
  return RuleEvaluator(rules).decide(review);
}

bool id_filter_matches(std::string_view filter, std::int64_t value) { return IdFilter(filter).holds(value); }

}  // namespace quillon::responses

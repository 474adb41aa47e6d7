#pragma once
// Which response rule a review hits: the first enabled rule, in the order given (the store's
// priority order), whose every set condition holds; none gives the fallback decision "manual".
// A pure computation that never fails: a rule whose keyword or filter JSON cannot be read, or whose
// pattern does not compile or runs into its limits, simply does not match.
//
// The conditions, in the order tested: rating bounds (inclusive); has text (any of text, pros and
// cons non-empty, nothing trimmed); has photos (`photo_links_json` present, non-empty, and neither
// "[]" nor "null" exactly); `matching_size` and `order_status` equal byte for byte when the rule's
// value is non-empty; keywords (a JSON array of texts; one, lower-cased, inside one of the review's
// lower-cased tags; an empty array matches nothing); the pattern over the subject (text, pros and
// cons, each present one followed by a space but the last); the product and subject filters
// (id_filter_matches; a review without subject counts as subject 0).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/reputation/store/reputation_rows.h"
#include "app/responses/rule_pattern.h"
#include "app/responses/store/records.h"
#include "core/json/fwd.h"

namespace quillon::responses {

struct RuleDecision {
  std::optional<std::int64_t> rule_id;  // none for the fallback
  std::optional<std::string> rule_name;
  std::string action;  // as stored, whatever its value; "manual" for the fallback
  std::optional<std::int64_t> template_group_id;
  bool is_default_fallback = false;

  bool operator==(const RuleDecision&) const = default;
  static const json::RecordTable& json_table();
};

// A JSON array of signed 64-bit integers (white space around it allowed) holding `value`; an empty
// array holds every value; a text that is no such array holds none.
bool id_filter_matches(std::string_view filter, std::int64_t value);

// The rules read once for many reviews: patterns compiled, keyword and filter arrays read. The rules
// must outlive the evaluator.
class RuleEvaluator {
 public:
  explicit RuleEvaluator(std::span<const ResponseRuleRow> rules);
  RuleEvaluator(RuleEvaluator&&) noexcept;
  RuleEvaluator& operator=(RuleEvaluator&&) noexcept;
  ~RuleEvaluator();

  RuleDecision decide(const reputation::WbReviewRow& review) const;

 private:
  struct Prepared;

  bool matches(const Prepared& rule, const reputation::WbReviewRow& review) const;

  std::vector<Prepared> rules_;
};

RuleDecision evaluate_rules(const reputation::WbReviewRow& review, std::span<const ResponseRuleRow> rules);

}  // namespace quillon::responses

/*
 * Prepares the mapping rules once, then tests each movement against them until one matches. The
 * constructor leaves out rules on fields it does not know and lower-cases the text values;
 * `suggest` lower-cases the movement's own texts, so both sides of a text test are folded alike.
 * The free function builds a matcher for a single call and so folds every rule's value again each
 * time.
 */
#include "app/ledger/suggest_category.h"

#include "core/text/lower_case.h"

namespace quillon::ledger {

CategoryMatcher::CategoryMatcher(std::span<const MappingRule> rules) {
  rules_.reserve(rules.size());
  for (const MappingRule& rule : rules) {
    if (rule.match_field == "counterparty_name_contains") {
      rules_.push_back({Looks::name, text::lower_case(rule.match_value), rule.category_id});
    } else if (rule.match_field == "description_contains") {
      rules_.push_back({Looks::description, text::lower_case(rule.match_value), rule.category_id});
    } else if (rule.match_field == "counterparty_inn") {
      // The value stays as it came, because `suggest` compares an INN whole and without folding.
      rules_.push_back({Looks::inn, rule.match_value, rule.category_id});
    }
    // A rule on any other field never matches; leaving it out keeps the order of the others.
  }
}

std::optional<std::int64_t> CategoryMatcher::suggest(std::string_view description,
                                                     const std::optional<std::string>& counterparty_inn,
                                                     const std::optional<std::string>& counterparty_name) const {
  const std::string lowered_description = text::lower_case(description);
  // An absent name becomes an empty text, which the name test below refuses; otherwise a name rule
  // with an empty value would match it.
  const std::string lowered_name = counterparty_name ? text::lower_case(*counterparty_name) : std::string();
  for (const Rule& rule : rules_) {
    bool matches = false;
    switch (rule.looks) {
      case Looks::name: matches = !lowered_name.empty() && lowered_name.contains(rule.value); break;
      case Looks::description: matches = lowered_description.contains(rule.value); break;
      case Looks::inn: matches = counterparty_inn && *counterparty_inn == rule.value; break;
    }
    // The first hit ends the walk, so the order of `rules_` is the priority.
    if (matches) return rule.category_id;
  }
  return std::nullopt;
}

std::optional<std::int64_t> suggest_category(std::span<const MappingRule> rules, std::string_view description,
                                             const std::optional<std::string>& counterparty_inn,
                                             const std::optional<std::string>& counterparty_name) {
  return CategoryMatcher(rules).suggest(description, counterparty_inn, counterparty_name);
}

}  // namespace quillon::ledger

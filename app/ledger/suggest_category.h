#pragma once
// The mapping rules' matcher, pure: the category of the first rule, in the order given, that
// matches a movement's description, counterparty INN and counterparty name.
//   "counterparty_name_contains": the lower-cased name is not empty and holds the lower-cased value;
//   "description_contains": the lower-cased description holds the lower-cased value (an empty value
//     matches every description, the empty one too);
//   "counterparty_inn": an INN is given and equals the value byte for byte;
//   any other field never matches.
// Lower-casing is core/text's lower_case; nothing is trimmed. Callers pass the rules in the order of
// list_mapping_rules_by_priority, so equal priorities are decided by the lower id.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ledger/records/reference_rows.h"

namespace quillon::ledger {

std::optional<std::int64_t> suggest_category(std::span<const MappingRule> rules, std::string_view description,
                                             const std::optional<std::string>& counterparty_inn,
                                             const std::optional<std::string>& counterparty_name);

// The same matcher with the rules' values lower-cased once, for a pass over many movements.
class CategoryMatcher {
 public:
  explicit CategoryMatcher(std::span<const MappingRule> rules);

  std::optional<std::int64_t> suggest(std::string_view description,
                                      const std::optional<std::string>& counterparty_inn,
                                      const std::optional<std::string>& counterparty_name) const;

 private:
  enum class Looks { name, description, inn };
  struct Rule {
    Looks looks;
    std::string value;  // lower-cased, except for an INN
    std::int64_t category_id;
  };
  std::vector<Rule> rules_;
};

}  // namespace quillon::ledger

#pragma once
// What a rule, a template group or a template variant may hold before it is stored: names and texts
// no longer than the response screens can show, and a rule's regular expression one that compiles.
// A refusal is one Russian sentence, shown by the editor that saved.

#include <cstddef>
#include <optional>
#include <string>

#include "app/responses/store/records.h"

namespace quillon::responses {

// In characters (Unicode scalar values).
inline constexpr std::size_t rule_name_max = 100;
inline constexpr std::size_t group_name_max = 100;
inline constexpr std::size_t template_text_max = 5000;

std::optional<std::string> rule_refusal(const ResponseRuleRow& rule);
std::optional<std::string> group_refusal(const ResponseTemplateGroupRow& group);
std::optional<std::string> template_refusal(const ResponseTemplateRow& template_row);

}  // namespace quillon::responses

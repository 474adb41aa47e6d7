/*
 * Checks a row before it is stored and gives either a refusal sentence or none when the row is
 * acceptable.
 */
#include "app/responses/saved_limits.h"

#include <fmt/format.h>

#include "app/responses/rule_pattern.h"
#include "core/text/utf8.h"

namespace quillon::responses {
namespace {

std::optional<std::string> longer_than(std::string_view what, const std::string& text, std::size_t limit) {
  // Counts characters, not bytes: 100 Cyrillic letters take 200 bytes yet pass a limit of 100.
  if (text::char_count(text) <= limit) return std::nullopt;
  return fmt::format("{} длиннее {} символов", what, limit);
}

}  // namespace

std::optional<std::string> rule_refusal(const ResponseRuleRow& rule) {
  // The name comes first, so a rule with both faults reports only its name.
  if (auto refusal = longer_than("Название правила", rule.name, rule_name_max)) return refusal;
  if (rule.text_regex) return pattern_error(*rule.text_regex);
  return std::nullopt;
}

std::optional<std::string> group_refusal(const ResponseTemplateGroupRow& group) {
  return longer_than("Название группы", group.name, group_name_max);
}

std::optional<std::string> template_refusal(const ResponseTemplateRow& template_row) {
  return longer_than("Текст шаблона", template_row.text, template_text_max);
}

}  // namespace quillon::responses

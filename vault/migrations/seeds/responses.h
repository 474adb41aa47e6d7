#pragma once
// The default configuration of the automatic responses for seller 1: eight template groups,
// seventeen answer templates and nine rules, in insertion order. Template texts keep their
// placeholders ({userName}, {productName}, {brandName}) unexpanded.

#include <optional>
#include <span>
#include <string_view>

namespace quillon::vault::seeds {

struct TemplateGroupSeed {
  std::string_view name;
  std::string_view description;
};

struct TemplateSeed {
  std::string_view group;
  std::string_view text;
};

// A condition left as none matches any review. The priority is the rule's position, from 1.
struct RuleSeed {
  std::string_view name;
  std::optional<int> rating_min;
  std::optional<int> rating_max;
  std::optional<int> has_text;
  std::optional<int> has_photo;
  std::optional<std::string_view> matching_size;
  std::optional<std::string_view> order_status;
  std::optional<std::string_view> text_regex;
  std::string_view action;
  std::optional<std::string_view> template_group;
};

std::span<const TemplateGroupSeed> template_group_seeds();
std::span<const TemplateSeed> template_seeds();
std::span<const RuleSeed> rule_seeds();

}  // namespace quillon::vault::seeds

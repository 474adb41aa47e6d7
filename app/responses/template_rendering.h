#pragma once
// Turning an answer template into the answer to one review, and choosing a template of a group.
// Both are pure functions of their inputs (pick_template also of the active clock).
//
// Placeholders, replaced one name after the other over the whole text, each step on the output of
// the step before (so a value holding a later placeholder is replaced in turn): "{userName}" (first
// character upper-cased, else "покупатель"), "{productName}" ("товар"), "{brandName}" ("наш бренд"),
// "{rating}", "{matchingSizeText}" and "{orderStatusText}" (their tables, else "не указано"). What is
// left in braces without a space or a line break is an unresolved token. The result must hold 2 to
// 5000 characters; nothing is trimmed.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "app/reputation/store/reputation_rows.h"
#include "app/responses/store/records.h"

namespace quillon::responses {

inline constexpr std::size_t min_answer_chars = 2;
inline constexpr std::size_t max_answer_chars = 5000;

struct TemplateError {
  struct Empty {};
  struct TooShort {
    std::size_t chars;
  };
  struct TooLong {
    std::size_t chars;
  };
  struct UnresolvedToken {
    std::string inner;  // the text between the braces
  };
  std::variant<Empty, TooShort, TooLong, UnresolvedToken> value;

  bool operator==(const TemplateError&) const = default;
};

// "Template is empty", "Rendered text is too short: 1 chars (minimum 2)", "Rendered text is too
// long: 5001 chars (maximum 5000)", "Unresolved token in template: {x}".
std::string display_text(const TemplateError& error);

std::expected<std::string, TemplateError> render_template(std::string_view template_text,
                                                          const reputation::WbReviewRow& review);

// Among the enabled templates of the group, in the order given (the store's: by group, then id): the
// one at the active clock's UTC nanoseconds modulo their number when `random`, else the first. None
// when the group has no enabled template.
std::optional<ResponseTemplateRow> pick_template(std::span<const ResponseTemplateRow> templates, std::int64_t group_id,
                                                 bool random);

}  // namespace quillon::responses

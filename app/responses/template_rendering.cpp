/*
 * Fills an answer template from one review and chooses which template of a group to use. Rendering
 * builds a table of placeholder values, substitutes them in table order, looks for braces left
 * over and counts characters last, so an unresolved token is reported ahead of a wrong length.
 * Failures travel as typed values and become text only in `display_text`. Nothing is kept between
 * calls.
 */
#include "app/responses/template_rendering.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/text/unicode_case.h"
#include "core/text/utf8.h"
#include "core/time/clock.h"

namespace quillon::responses {
namespace {

using Table = std::array<std::pair<std::string_view, std::string_view>, 3>;

// Keys match exactly, letter case included. The array size in `Table` is shared with
// `status_texts`: raising it for one table leaves the other with a blank pair, which would match
// an empty key and answer an empty text.
constexpr Table size_texts{{{"smaller", "маломерит"}, {"bigger", "большемерит"}, {"ok", "подошёл"}}};
constexpr Table status_texts{{{"rejected", "отказался"}, {"returned", "вернул"}, {"buyout", "выкуплен"}}};

// An empty optional equals no text, so a missing value falls through to the default just as an
// unknown one does.
std::string looked_up(const Table& table, const std::optional<std::string>& key) {
  for (const auto& [value, text] : table) {
    if (key == value) return std::string(text);
  }
  return "не указано";
}

std::string or_default(const std::optional<std::string>& value, std::string_view fallback) {
  return value && !value->empty() ? *value : std::string(fallback);
}

// The result grows in a separate string, so a value that contains its own placeholder is not
// expanded again and the loop ends. With "Hi {rating}!" and "5", the match at 3 appends "Hi " and
// "5", `from` becomes 11, and the tail "!" follows.
void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
    out.append(text, from, at - from).append(value);
    from = at + placeholder.size();
  }
  // Each match moves `from` past a non-empty placeholder, so 0 means there was no match and the
  // text can stay as it is.
  if (from == 0) return;
  out.append(text, from);
  text = std::move(out);
}

// The first brace pair without a space inside and without a line break before its closing brace.
std::optional<std::string> unresolved_token(std::string_view text) {
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    const std::size_t end = text.find_first_of("}\n", at + 1);
    // Only the opening brace is passed over here, so in "{a", a line break and "{x}" the second
    // brace is still tried and "x" is found.
    if (end == std::string_view::npos || text[end] == '\n') continue;
    const std::string_view inner = text.substr(at + 1, end - at - 1);
    if (!inner.empty() && inner.find(' ') == std::string_view::npos) return std::string(inner);
    // A rejected pair is skipped whole: "{a b} {x}" resumes after the first closing brace and
    // answers "x"; "{}" is skipped the same way.
    at = end;
  }
  return std::nullopt;
}

}  // namespace

std::string display_text(const TemplateError& error) {
  struct Text {
    std::string operator()(const TemplateError::Empty&) const { return "Template is empty"; }
    std::string operator()(const TemplateError::TooShort& e) const {
      return fmt::format("Rendered text is too short: {} chars (minimum {})", e.chars, min_answer_chars);
    }
    std::string operator()(const TemplateError::TooLong& e) const {
      return fmt::format("Rendered text is too long: {} chars (maximum {})", e.chars, max_answer_chars);
    }
    std::string operator()(const TemplateError::UnresolvedToken& e) const {
      return "Unresolved token in template: {" + e.inner + "}";
    }
  };
  return std::visit(Text{}, error.value);
}

std::expected<std::string, TemplateError> render_template(std::string_view template_text,
                                                          const reputation::WbReviewRow& review) {
  if (template_text.empty()) return std::unexpected(TemplateError{TemplateError::Empty{}});
  const bool named = review.user_name && !review.user_name->empty();
  const std::string user_name = named ? text::upper_case_first(*review.user_name) : std::string("покупатель");
  // The order of this list is the order of replacement. A product name holding "{userName}" comes
  // too late for that step, stays in the text and fails as an unresolved token.
  const std::pair<std::string_view, std::string> values[] = {
      {"{userName}", user_name},
      {"{productName}", or_default(review.product_name, "товар")},
      {"{brandName}", or_default(review.brand_name, "наш бренд")},
      {"{rating}", std::to_string(review.rating)},
      {"{matchingSizeText}", looked_up(size_texts, review.matching_size)},
      {"{orderStatusText}", looked_up(status_texts, review.order_status)},
  };
  std::string rendered(template_text);
  for (const auto& [placeholder, value] : values) replace_all(rendered, placeholder, value);
  if (auto token = unresolved_token(rendered)) {
    return std::unexpected(TemplateError{TemplateError::UnresolvedToken{std::move(*token)}});
  }
  // The limits apply to the filled text, not the template: "{rating}" with a rating of 5 gives
  // "5", one character, and fails as too short.
  const std::size_t chars = text::char_count(rendered);
  if (chars < min_answer_chars) return std::unexpected(TemplateError{TemplateError::TooShort{chars}});
  if (chars > max_answer_chars) return std::unexpected(TemplateError{TemplateError::TooLong{chars}});
  return rendered;
}

std::optional<ResponseTemplateRow> pick_template(std::span<const ResponseTemplateRow> templates, std::int64_t group_id,
                                                 bool random) {
  std::vector<const ResponseTemplateRow*> candidates;
  for (const ResponseTemplateRow& row : templates) {
    if (row.group_id == group_id && row.enabled) candidates.push_back(&row);
  }
  // This also keeps the modulo below from dividing by zero.
  if (candidates.empty()) return std::nullopt;
  if (!random) return *candidates.front();
  // A clock before 1970 counts as 0.
  const std::int64_t nanoseconds = std::max<std::int64_t>(time::active_clock().now().utc.time_since_epoch().count(), 0);
  // With three candidates and a clock at 10 nanoseconds, 10 % 3 = 1 picks the second one.
  return *candidates[static_cast<std::uint64_t>(nanoseconds) % candidates.size()];
}

}  // namespace quillon::responses

/*
 * Wraps PCRE2 for two uses: RulePattern keeps a compiled pattern for repeated bounded searches,
 * and pattern_error compiles once only to explain a failure. Both go through the same compile
 * helper, so a pattern that pattern_error accepts is compiled with the same options when a rule is
 * prepared. Library failures do not surface from a search; they end as "not found".
 */
#include "app/responses/rule_pattern.h"

// Must stand before pcre2.h is included: it maps the generic names such as pcre2_compile to the
// 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <fmt/format.h>
#include <pcre2.h>

#include "core/text/utf8.h"

namespace quillon::responses {
namespace {

// Far above what a sensible pattern needs against a review, far below a stall: a search that runs
// into a limit ends within milliseconds.
constexpr std::uint32_t match_limit = 1'000'000;
// The match limit bounds the total backtracking work; this one bounds how deeply it nests, and
// with that the memory used.
constexpr std::uint32_t depth_limit = 10'000;

// Gives null on failure, with `error` and the byte `offset` filled in; otherwise the caller owns
// the result and must free it. An empty view may carry a null pointer, so a literal stands in for
// it.
pcre2_code* compile(std::string_view pattern, int& error, PCRE2_SIZE& offset) {
  const char* bytes = pattern.empty() ? "" : pattern.data();
  return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(bytes), pattern.size(), PCRE2_UTF | PCRE2_UCP, &error, &offset,
                       nullptr);
}

// The faults a merchant's pattern most often has; any other is a syntax error.
std::string_view fault_text(int error) {
  switch (error) {
    case PCRE2_ERROR_END_BACKSLASH: return "\\ в конце выражения";
    case PCRE2_ERROR_UNKNOWN_ESCAPE: return "неизвестная последовательность после \\";
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER: return "числа в {} стоят не по порядку";
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG: return "слишком большое число повторений";
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET: return "нет закрывающей скобки ]";
    case PCRE2_ERROR_CLASS_RANGE_ORDER: return "диапазон в [] стоит не по порядку";
    case PCRE2_ERROR_QUANTIFIER_INVALID: return "повторению нечего повторять";
    case PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY: return "недопустимый знак после (?";
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS: return "нет закрывающей скобки )";
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE: return "ссылка на группу, которой нет";
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP: return "скобки вложены слишком глубоко";
    case PCRE2_ERROR_PATTERN_TOO_LARGE: return "выражение слишком большое";
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS: return "лишняя закрывающая скобка )";
    case PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH: return "просмотр назад не фиксированной длины";
    // PCRE2 numbers its compile errors above zero and its UTF validity errors below, so the sign
    // tells the two apart.
    default: return error < 0 ? "текст выражения не в UTF-8" : "синтаксическая ошибка";
  }
}

}  // namespace

// Owns both PCRE2 objects. The free functions accept null, so a half-filled Code is destroyed
// correctly.
struct RulePattern::Code {
  pcre2_code* pattern = nullptr;
  pcre2_match_context* limits = nullptr;

  ~Code() {
    pcre2_match_context_free(limits);
    pcre2_code_free(pattern);
  }
};

RulePattern::RulePattern(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled = compile(pattern, error, offset);
  if (compiled == nullptr) return;
  auto code = std::make_unique<Code>();
  code->pattern = compiled;
  code->limits = pcre2_match_context_create(nullptr);
  // Returning here destroys `code` and frees the compiled pattern with it. `code_` is set only at
  // the end, so when it is not null both pointers are valid and the limits are in force.
  if (code->limits == nullptr) return;
  pcre2_set_match_limit(code->limits, match_limit);
  pcre2_set_depth_limit(code->limits, depth_limit);
  code_ = std::move(code);
}

RulePattern::RulePattern(RulePattern&&) noexcept = default;
RulePattern& RulePattern::operator=(RulePattern&&) noexcept = default;
RulePattern::~RulePattern() = default;

bool RulePattern::found_in(std::string_view subject) const {
  if (!code_) return false;
  // Made anew for each search and sized from the pattern's groups, so the search writes nothing
  // into the RulePattern.
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code_->pattern, nullptr);
  if (match == nullptr) return false;
  const char* bytes = subject.empty() ? "" : subject.data();
  const int result =
      pcre2_match(code_->pattern, reinterpret_cast<PCRE2_SPTR>(bytes), subject.size(), 0, 0, match, code_->limits);
  // Only the sign of the result is needed, so the match data can go before it is examined.
  pcre2_match_data_free(match);
  // Negative results are no match, a limit reached, or a subject that is not valid UTF-8.
  return result >= 0;
}

std::optional<std::string> pattern_error(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled = compile(pattern, error, offset);
  if (compiled != nullptr) {
    pcre2_code_free(compiled);
    return std::nullopt;
  }
  // The compiler stops at or just past the fault; its offset counts bytes, the merchant characters.
  std::string where;
  // Example: a fault at byte 4, after two Cyrillic letters of two bytes each, is reported as after
  // character 2. An offset equal to the size means the end.
  if (offset == 0) {
    where = "в начале выражения";
  } else if (offset >= pattern.size()) {
    where = "в конце выражения";
  } else {
    where = fmt::format("после символа {}", text::char_count(pattern.substr(0, offset)));
  }
  return fmt::format("Регулярное выражение не компилируется: {}, {}", fault_text(error), where);
}

}  // namespace quillon::responses

#include "app/responses/rule_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace quillon::responses {
namespace {

// Far above what a sensible pattern needs against a review, far below a stall: a search that runs
// into a limit ends within milliseconds.
constexpr std::uint32_t match_limit = 1'000'000;
constexpr std::uint32_t depth_limit = 10'000;

}  // namespace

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
  const char* bytes = pattern.empty() ? "" : pattern.data();
  pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(bytes), pattern.size(),
                                       PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
  if (compiled == nullptr) return;
  auto code = std::make_unique<Code>();
  code->pattern = compiled;
  code->limits = pcre2_match_context_create(nullptr);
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
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code_->pattern, nullptr);
  if (match == nullptr) return false;
  const char* bytes = subject.empty() ? "" : subject.data();
  const int result =
      pcre2_match(code_->pattern, reinterpret_cast<PCRE2_SPTR>(bytes), subject.size(), 0, 0, match, code_->limits);
  pcre2_match_data_free(match);
  // Negative results are no match, a limit reached, or a subject that is not valid UTF-8.
  return result >= 0;
}

}  // namespace quillon::responses

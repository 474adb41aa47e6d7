#pragma once
// A response rule's `text_regex`, compiled once with PCRE2: case-sensitive unless the pattern says
// otherwise ("(?i)"), Unicode-aware (UTF and UCP), searched anywhere in the subject. A search is
// bounded by a match limit and a depth limit, so that a pattern the merchant typed cannot stall a
// synchronisation; running into either counts as no match, as does a pattern that does not compile.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillon::responses {

class RulePattern {
 public:
  explicit RulePattern(std::string_view pattern);
  RulePattern(RulePattern&&) noexcept;
  RulePattern& operator=(RulePattern&&) noexcept;
  ~RulePattern();

  bool compiled() const { return code_ != nullptr; }
  // False for a pattern that did not compile.
  bool found_in(std::string_view subject) const;

 private:
  struct Code;
  std::unique_ptr<Code> code_;
};

// Why `pattern` does not compile, as a Russian sentence that names the fault and where it is; none
// for a pattern that compiles.
std::optional<std::string> pattern_error(std::string_view pattern);

}  // namespace quillon::responses

#include "core/text/lower_case.h"

#include <cstddef>

#include "core/text/unicode_case.h"
#include "core/text/utf8.h"
#include "core/text/white_space.h"

namespace quillon::text {

std::string lower_case(std::string_view text) {
  // The valid runs go through the one case mapping; a byte that starts no character passes as it is,
  // where the mapping would put U+FFFD.
  std::string lowered;
  lowered.reserve(text.size());
  std::size_t run_start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Step step = utf8_step(text, at);
    if (!step.valid) {
      lowered += full_lower_case(text.substr(run_start, at - run_start));
      lowered.append(text.substr(at, step.length));
      run_start = at + step.length;
    }
    at += step.length;
  }
  lowered += full_lower_case(text.substr(run_start));
  return lowered;
}

std::string trimmed_lower_case(std::string_view text) { return lower_case(trim_white_space(text)); }

}  // namespace quillon::text

/*
 * Converts UTF-8 to ICU's UTF-16 strings, maps the case there and converts back; with the root
 * locale, the process's language settings do not change the result.
 */
#include "core/text/unicode_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/text/utf8.h"

namespace quillon::text {
namespace {

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

icu::UnicodeString from_utf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

}  // namespace

std::string full_lower_case(std::string_view text) { return to_utf8(from_utf8(text).toLower(icu::Locale::getRoot())); }

std::string upper_case_first(std::string_view text) {
  if (text.empty()) return {};
  // Only the first step goes through ICU, so invalid bytes further on are kept and not turned into
  // U+FFFD.
  const std::size_t first = utf8_step(text, 0).length;
  return to_utf8(from_utf8(text.substr(0, first)).toUpper(icu::Locale::getRoot())) + std::string(text.substr(first));
}

}  // namespace quillon::text

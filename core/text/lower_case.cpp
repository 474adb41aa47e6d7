#include "core/text/lower_case.h"

#include <climits>
#include <cwchar>
#include <cwctype>
#include <locale.h>

namespace quillon::text {
namespace {

// The C library's UTF-8 locale carries the Unicode case mapping; it is used on this thread only
// while a text is lower-cased.
class Utf8Locale {
 public:
  Utf8Locale() : previous_(uselocale(utf8_locale())) {}
  ~Utf8Locale() { uselocale(previous_); }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  static locale_t utf8_locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
  }
  locale_t previous_;
};

}  // namespace

std::string lower_case(std::string_view text) {
  const Utf8Locale in_utf8;
  std::string lowered;
  lowered.reserve(text.size());
  std::mbstate_t reading{};
  std::mbstate_t writing{};
  while (!text.empty()) {
    wchar_t character = 0;
    const std::size_t length = std::mbrtowc(&character, text.data(), text.size(), &reading);
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
      // A byte that starts no character is kept as it is.
      lowered.push_back(text.front());
      text.remove_prefix(1);
      reading = {};
      continue;
    }
    char encoded[MB_LEN_MAX];
    const std::size_t consumed = length == 0 ? 1 : length;
    const std::size_t written = std::wcrtomb(encoded, static_cast<wchar_t>(std::towlower(character)), &writing);
    if (written == static_cast<std::size_t>(-1)) {
      lowered.append(text.substr(0, consumed));
      writing = {};
    } else {
      lowered.append(encoded, written);
    }
    text.remove_prefix(consumed);
  }
  return lowered;
}

}  // namespace quillon::text

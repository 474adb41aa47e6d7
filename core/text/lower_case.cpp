#include "core/text/lower_case.h"

#include <cstddef>

#include "core/text/unicode_case.h"
#include "core/text/utf8.h"
#include "core/text/white_space.h"

namespace quillon::text {
namespace {

// The one character whose lower-case form depends on its neighbours (a word-final Σ becomes ς).
constexpr std::string_view capital_sigma = "\xCE\xA3";

// The lower-case form of a code point told here without the full mapping, 0 for one that is not:
// ASCII, the Cyrillic of U+0400–045F (Russian with Ё and its neighbours), the Latin-1 signs
// (U+0080–00BF) and the general punctuation (U+2000–206F). Review texts are made of little else,
// and the full mapping costs a conversion to UTF-16 and back for every text.
char32_t told_lower(char32_t code_point) {
  if (code_point < 0x80) return code_point >= 'A' && code_point <= 'Z' ? code_point + ('a' - 'A') : code_point;
  if (code_point >= 0x400 && code_point <= 0x40F) return code_point + 0x50;
  if (code_point >= 0x410 && code_point <= 0x42F) return code_point + 0x20;
  const bool caseless = code_point <= 0xBF || (code_point >= 0x2000 && code_point <= 0x206F);
  return caseless || (code_point >= 0x430 && code_point <= 0x45F) ? code_point : 0;
}

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code_point >> 6));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | code_point >> 12));
    out.push_back(static_cast<char>(0x80 | (code_point >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// The code point of the valid character `bytes` of at most three bytes.
char32_t code_point_of(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])); };
  if (bytes.size() == 1) return byte(0);
  if (bytes.size() == 2) return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
  return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
}

// Builds the lower-case form: characters told here directly, the runs of other valid characters
// through the one case mapping, and a byte that starts no character as it is (where the mapping
// would put U+FFFD).
class Lowering {
 public:
  explicit Lowering(std::string_view text) : text_(text) { lowered_.reserve(text.size()); }

  // Without a capital sigma no mapping depends on the neighbours, so characters may be told one by
  // one; with it every valid run goes whole through the mapping.
  std::string run(bool may_tell) && {
    std::size_t at = 0;
    while (at < text_.size()) {
      const Utf8Step step = utf8_step(text_, at);
      const std::string_view character = text_.substr(at, step.length);
      if (!step.valid) {
        map_pending(at);
        lowered_.append(character);
        pending_ = at + step.length;
      } else if (const char32_t told = may_tell && step.length <= 3 ? told_lower(code_point_of(character)) : 0) {
        map_pending(at);
        append_utf8(lowered_, told);
        pending_ = at + step.length;
      }
      at += step.length;
    }
    map_pending(text_.size());
    return std::move(lowered_);
  }

 private:
  void map_pending(std::size_t end) {
    if (pending_ < end) lowered_ += full_lower_case(text_.substr(pending_, end - pending_));
  }

  std::string_view text_;
  std::string lowered_;
  std::size_t pending_ = 0;  // where the valid run not yet mapped starts
};

}  // namespace

std::string lower_case(std::string_view text) {
  return Lowering(text).run(text.find(capital_sigma) == std::string_view::npos);
}

std::string trimmed_lower_case(std::string_view text) { return lower_case(trim_white_space(text)); }

}  // namespace quillon::text

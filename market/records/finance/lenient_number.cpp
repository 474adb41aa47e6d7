/*
 * Reads a real that may arrive as a JSON number, as a string holding one, or as null into an
 * optional double. The codec picks its branch by the next character and hands strings to
 * lenient_number_from_text, which gives none for text it cannot read. Any other JSON type is an
 * error.
 */
#include "market/records/finance/lenient_number.h"

#include <limits>

#include "core/json/codec_of.h"
#include "core/json/decimal_literal.h"
#include "core/json/messages.h"
#include "core/json/reader.h"
#include "core/text/decimal_text.h"
#include "core/text/white_space.h"

namespace quillon::market {
namespace {

constexpr std::string_view lenient_expectation =
    "a number, a string containing a number, null, or an empty string";

// lower must already be in lower case, since only text is folded, and only A to Z: 'N' is 78 - 65
// + 97 = 110, which is 'n'.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

std::optional<double> special_value(std::string_view word) {
  if (equals_ignoring_case(word, "inf") || equals_ignoring_case(word, "infinity")) {
    return std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_case(word, "nan")) return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

class LenientNumberCodec final : public json::OptionalCodec {
 public:
  const json::Codec& element() const override { return json::codec_of<double>(); }

  // The cast is unchecked, so optional must point to an optional double. Null clears a value left
  // by an earlier use of the key. A string without a number still returns true and stores none, so
  // it does not fail the row.
  bool read(json::Reader& reader, void* optional) const override {
    auto& value = *static_cast<std::optional<double>*>(optional);
    const int c = reader.peek();
    if (c == 'n') {
      value.reset();
      return reader.read_null();
    }
    if (c == '"') {
      std::string_view text;
      if (!reader.read_string(text)) return false;
      value = lenient_number_from_text(text);
      return true;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      json::Number number;
      if (!reader.read_number(number)) return false;
      value = json::without_negative_zero(number.as_double());
      return true;
    }
    return reader.fail_invalid_type(lenient_expectation);
  }

 protected:
  void* emplace(void* optional) const override { return &static_cast<std::optional<double>*>(optional)->emplace(); }
  void reset(void* optional) const override { static_cast<std::optional<double>*>(optional)->reset(); }
  const void* get(const void* optional) const override {
    const auto& held = *static_cast<const std::optional<double>*>(optional);
    return held ? &*held : nullptr;
  }
};

}  // namespace

// Takes off one sign before the checks and puts it back at the end: " -12.5 " is trimmed, read as
// 12.5 and negated to -12.5, and "-inf" gives minus infinity.
std::optional<double> lenient_number_from_text(std::string_view text) {
  text = text::trim_white_space(text);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  std::optional<double> value = special_value(text);
  if (!value && text::is_unsigned_decimal(text)) {
    // A decimal for which nearest_double has no value becomes infinity, not none.
    value = json::nearest_double(text).value_or(std::numeric_limits<double>::infinity());
  }
  if (value && negative) *value = -*value;
  // Must follow the negation, which turns "-0" into a negative zero.
  if (value) *value = json::without_negative_zero(*value);
  return value;
}

bool read_lenient_number(json::Reader& reader, std::optional<double>& value) {
  return lenient_number_codec().read(reader, &value);
}

// The codec has no members, so one shared instance can serve all fields.
const json::Codec& lenient_number_codec() {
  static const LenientNumberCodec codec;
  return codec;
}

}  // namespace quillon::market

/*
 * Supplies the codecs for date-times that are kept as text. The plain codec checks and trims the
 * text, and the optional one hands each present value to it, so both kinds of field refuse the
 * same input.
 */
#include "market/records/date_time_text.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/json/codec_of.h"
#include "core/json/reader.h"
#include "core/json/writer.h"
#include "core/time/rfc3339.h"

namespace quillon::market {
namespace {

bool is_trailing_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class DateTimeTextCodec final : public json::Codec {
 public:
  json::Kind kind() const override { return json::Kind::text; }
  bool read(json::Reader& reader, void* value) const override {
    // Checked first so that a number or null gets a message naming a date-time, not just a string.
    if (reader.peek() != '"') return reader.fail_invalid_type("an RFC 3339 formatted date and time string");
    std::string_view text;
    if (!reader.read_string(text)) return false;
    while (!text.empty() && is_trailing_blank(text.back())) text.remove_suffix(1);
    // The parsed instant serves only as the check and is dropped, which keeps the zone as written:
    // a text ending in "+03:00 " is stored ending in "+03:00". The field is assigned after the
    // check, so a refused text leaves it untouched.
    if (auto instant = time::parse_rfc3339(text); !instant) return reader.fail(std::move(instant.error()));
    *static_cast<std::string*>(value) = std::string(text);
    return true;
  }
  bool write(json::Writer& writer, const void* value) const override {
    return json::codec_of<std::string>().write(writer, value);
  }
};

class OptionalDateTimeTextCodec final : public json::OptionalCodec {
 public:
  const json::Codec& element() const override { return date_time_text_codec(); }

 protected:
  void* emplace(void* optional) const override { return &held(optional).emplace(); }
  void reset(void* optional) const override { held(optional).reset(); }
  const void* get(const void* optional) const override {
    const auto& value = *static_cast<const std::optional<std::string>*>(optional);
    return value ? &*value : nullptr;
  }

 private:
  // The cast is unchecked: this codec may be bound only to a std::optional<std::string> field.
  static std::optional<std::string>& held(void* optional) { return *static_cast<std::optional<std::string>*>(optional); }
};

}  // namespace

const json::Codec& date_time_text_codec() {
  static const DateTimeTextCodec codec;
  return codec;
}

const json::Codec& optional_date_time_text_codec() {
  static const OptionalDateTimeTextCodec codec;
  return codec;
}

}  // namespace quillon::market

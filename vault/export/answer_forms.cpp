/*
 * Supplies write-only JSON codecs for paths and instants, each writing a JSON string, or null for
 * an absent optional path. The accessors hand out one shared instance per form, built on first use
 * and without changing state; reading through any of them is refused with an error on the reader.
 */
#include "vault/export/answer_forms.h"

#include <filesystem>
#include <optional>

#include "core/json/codec.h"
#include "core/json/reader.h"
#include "core/json/writer.h"
#include "core/text/utf8.h"
#include "core/time/instant.h"
#include "core/time/rfc3339.h"

namespace quillon::vault {
namespace {

bool refuse_reading(json::Reader& reader) { return reader.fail(std::string("this form is only written")); }

class LossyPathCodec final : public json::Codec {
 public:
  explicit LossyPathCodec(bool optional) : optional_(optional) {}
  json::Kind kind() const override { return json::Kind::text; }
  bool read(json::Reader& reader, void*) const override { return refuse_reading(reader); }
  bool write(json::Writer& writer, const void* value) const override {
    const std::filesystem::path* path = static_cast<const std::filesystem::path*>(value);
    // The value arrives untyped, so this flag alone decides which type it is read as. Pairing a
    // codec with a member of the other type would be undefined behaviour, which is why each has
    // its own accessor.
    if (optional_) {
      const auto& held = *static_cast<const std::optional<std::filesystem::path>*>(value);
      if (!held) {
        writer.null();
        return true;
      }
      path = &*held;
    }
    writer.string(text::decode_lossy(path->native()));
    return true;
  }

 private:
  bool optional_;
};

class OffsetInstantCodec final : public json::Codec {
 public:
  json::Kind kind() const override { return json::Kind::text; }
  bool read(json::Reader& reader, void*) const override { return refuse_reading(reader); }
  bool write(json::Writer& writer, const void* value) const override {
    writer.string(time::format_rfc3339_utc_offset(*static_cast<const time::UtcInstant*>(value)));
    return true;
  }
};

}  // namespace

const json::Codec& lossy_path_codec() {
  static const LossyPathCodec codec(false);
  return codec;
}

const json::Codec& lossy_optional_path_codec() {
  static const LossyPathCodec codec(true);
  return codec;
}

const json::Codec& offset_instant_codec() {
  static const OffsetInstantCodec codec;
  return codec;
}

}  // namespace quillon::vault

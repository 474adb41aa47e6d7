// The codecs of the plain field types.

#include <limits>
#include <optional>

#include "core/json/codec_of.h"
#include "core/json/decimal_literal.h"
#include "core/json/messages.h"
#include "core/json/reader.h"
#include "core/json/writer.h"
#include "core/text/utf8.h"
#include "core/time/rfc3339.h"

namespace quillon::json {
namespace {

// Reads and writes single JSON values for text, booleans, integers, floats, instants and paths,
// one stateless codec per C++ type. A read peeks at the first character before consuming anything,
// so a value of the wrong kind fails as a type error naming what was expected. It then parses
// through the Reader and stores into the member behind the untyped pointer. The scalar_codec
// overloads at the end pair each C++ type with its codec; that pairing is all that makes the casts
// from void* valid.
bool starts_number(int c) { return c == '-' || (c >= '0' && c <= '9'); }

class TextCodec final : public Codec {
 public:
  Kind kind() const override { return Kind::text; }
  bool read(Reader& reader, void* value) const override {
    // Null is refused here as well: for a defaulted_or_null field, RecordTable::read_field
    // consumes the null before any codec is called.
    if (reader.peek() != '"') return reader.fail_invalid_type("a string");
    std::string_view text;
    if (!reader.read_string(text)) return false;
    static_cast<std::string*>(value)->assign(text);
    return true;
  }
  bool write(Writer& writer, const void* value) const override {
    writer.string(*static_cast<const std::string*>(value));
    return true;
  }
};

// The first letter decides the value, and the rest of the word is only checked against it.
class BooleanCodec final : public Codec {
 public:
  Kind kind() const override { return Kind::boolean; }
  bool read(Reader& reader, void* value) const override {
    const int c = reader.peek();
    if (c != 't' && c != 'f') return reader.fail_invalid_type("a boolean");
    reader.advance();
    *static_cast<bool*>(value) = c == 't';
    // The member is already set when the remaining letters are checked, so a failed read can leave
    // it changed; callers must go by the result.
    return reader.read_literal_rest(c == 't' ? "rue" : "alse");
  }
  bool write(Writer& writer, const void* value) const override {
    writer.boolean(*static_cast<const bool*>(value));
    return true;
  }
};

// Integers are read exactly, inside the type's range. The marketplace's whole numbers may come with
// a fraction or an exponent (5.0, 1e3, -0); command arguments take none.
template <class Integer, Kind integer_kind>
class IntegerCodec final : public Codec {
 public:
  // Keeps a view, not a copy, so the name must outlive the codec; the instances below pass string
  // literals.
  explicit IntegerCodec(std::string_view name) : name_(name) {}
  Kind kind() const override { return integer_kind; }

  bool read(Reader& reader, void* value) const override {
    if (!starts_number(reader.peek())) return reader.fail_invalid_type(name_);
    Number read;
    if (!reader.read_number(read)) return false;
    // Only a reader that takes every spelling tries the conversion, so 5.0 is stored as 5 there
    // and is refused as floating elsewhere. A number with no whole form stays as read and ends in
    // the floating case.
    const std::optional<Number> whole = reader.takes_every_spelling() ? read.as_integer() : std::nullopt;
    const Number& number = whole ? *whole : read;
    using Limits = std::numeric_limits<Integer>;
    switch (number.kind) {
      case Number::Kind::floating:
        return reader.fail_invalid_type(number.found(), name_);
      case Number::Kind::unsigned_integer:
        // The comparison is made in 64 bits, before narrowing: 300 for a u8 field exceeds 255 and
        // fails instead of wrapping to 44.
        if (number.unsigned_value > static_cast<std::uint64_t>(Limits::max())) {
          // Reports the number as it was read, not its converted form, so a 1e3 too large for u8
          // is not described by the integer made from it.
          return reader.fail_invalid_value(read.found(), name_);
        }
        *static_cast<Integer*>(value) = static_cast<Integer>(number.unsigned_value);
        return true;
      case Number::Kind::signed_integer:
        // An unsigned field refuses every number of the signed kind; a signed one checks its lower
        // bound, so -32769 fails for i16, whose minimum is -32768.
        if (!Limits::is_signed || number.signed_value < static_cast<std::int64_t>(Limits::min())) {
          return reader.fail_invalid_value(read.found(), name_);
        }
        *static_cast<Integer*>(value) = static_cast<Integer>(number.signed_value);
        return true;
    }
    // Reached only if the kind is none of the cases above, each of which returns.
    return false;
  }

  bool write(Writer& writer, const void* value) const override {
    const Integer held = *static_cast<const Integer*>(value);
    // Widening to 64 bits of the same signedness keeps every value, and makes a u8 print as a
    // number rather than a character.
    if constexpr (std::numeric_limits<Integer>::is_signed) {
      writer.integer(static_cast<std::int64_t>(held));
    } else {
      writer.integer(static_cast<std::uint64_t>(held));
    }
    return true;
  }

 private:
  std::string_view name_;
};

// A float field takes integers too; a negative zero (-0, -0.0, -1e-400) is zero.
class FloatCodec final : public Codec {
 public:
  Kind kind() const override { return Kind::f64; }
  bool read(Reader& reader, void* value) const override {
    if (!starts_number(reader.peek())) return reader.fail_invalid_type("f64");
    Number number;
    if (!reader.read_number(number)) return false;
    *static_cast<double*>(value) = without_negative_zero(number.as_double());
    return true;
  }
  bool write(Writer& writer, const void* value) const override {
    writer.number(*static_cast<const double*>(value));
    return true;
  }
};

// A string that is not a valid date fails with the parser's own error, and the member is assigned
// only after parsing succeeds.
class DateTimeCodec final : public Codec {
 public:
  Kind kind() const override { return Kind::date_time; }
  bool read(Reader& reader, void* value) const override {
    if (reader.peek() != '"') {
      return reader.fail_invalid_type("an RFC 3339 formatted date and time string");
    }
    std::string_view text;
    if (!reader.read_string(text)) return false;
    auto instant = time::parse_rfc3339(text);
    if (!instant) return reader.fail(std::move(instant.error()));
    *static_cast<time::UtcInstant*>(value) = *instant;
    return true;
  }
  bool write(Writer& writer, const void* value) const override {
    writer.string(time::format_rfc3339_utc_z(*static_cast<const time::UtcInstant*>(value)));
    return true;
  }
};

// Paths are bytes on Linux; one that is not valid UTF-8 cannot become JSON text without losing
// what it names, so it fails the write instead of being repaired like other texts.
class PathCodec final : public Codec {
 public:
  Kind kind() const override { return Kind::path; }
  bool read(Reader& reader, void* value) const override {
    if (reader.peek() != '"') return reader.fail_invalid_type("a string");
    std::string_view text;
    if (!reader.read_string(text)) return false;
    *static_cast<std::filesystem::path*>(value) = std::filesystem::path(std::string(text));
    return true;
  }
  bool write(Writer& writer, const void* value) const override {
    const std::string& text = static_cast<const std::filesystem::path*>(value)->native();
    // The local variable does not hide the namespace of the same name, because a name before :: is
    // looked up only among namespaces, types and templates.
    if (!text::is_valid_utf8(text)) return writer.fail(std::string(path_not_utf8_message));
    writer.string(text);
    return true;
  }
};

}  // namespace

// In this and the following overloads the pointer only selects the type and is never dereferenced,
// so null will do. Each codec is built on the first call and shared by all later ones, which works
// because codecs keep no state between reads.
const Codec& scalar_codec(const std::string*) {
  static const TextCodec codec;
  return codec;
}
const Codec& scalar_codec(const bool*) {
  static const BooleanCodec codec;
  return codec;
}
// The integer type, the Kind and the name must agree: the type sets the range and the cast, while
// the other two only describe it.
const Codec& scalar_codec(const std::int64_t*) {
  static const IntegerCodec<std::int64_t, Kind::i64> codec("i64");
  return codec;
}
const Codec& scalar_codec(const std::int32_t*) {
  static const IntegerCodec<std::int32_t, Kind::i32> codec("i32");
  return codec;
}
const Codec& scalar_codec(const std::int16_t*) {
  static const IntegerCodec<std::int16_t, Kind::i16> codec("i16");
  return codec;
}
const Codec& scalar_codec(const std::uint8_t*) {
  static const IntegerCodec<std::uint8_t, Kind::u8> codec("u8");
  return codec;
}
const Codec& scalar_codec(const std::uint32_t*) {
  static const IntegerCodec<std::uint32_t, Kind::u32> codec("u32");
  return codec;
}
const Codec& scalar_codec(const std::uint64_t*) {
  static const IntegerCodec<std::uint64_t, Kind::u64> codec("u64");
  return codec;
}
const Codec& scalar_codec(const double*) {
  static const FloatCodec codec;
  return codec;
}
const Codec& scalar_codec(const time::UtcInstant*) {
  static const DateTimeCodec codec;
  return codec;
}
const Codec& scalar_codec(const std::filesystem::path*) {
  static const PathCodec codec;
  return codec;
}

}  // namespace quillon::json

#include "core/json/value.h"

#include <limits>

#include "core/json/codec_of.h"
#include "core/json/reader.h"
#include "core/json/writer.h"

namespace quillon::json {

Value::Value(std::uint64_t value) {
  if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    data = static_cast<std::int64_t>(value);
  } else {
    data = value;
  }
}

bool Value::operator==(const Value& other) const { return data == other.data; }

namespace {

bool read_value(Reader& reader, Value& value);

bool read_array(Reader& reader, Value& value) {
  Value::Array array;
  Steps steps(reader);
  while (steps.next()) {
    if (!read_value(reader, array.emplace_back())) return false;
  }
  value = std::move(array);
  return !steps.failed();
}

bool read_object(Reader& reader, Value& value) {
  Value::Object object;
  Steps steps(reader);
  std::string_view read_key;
  while (steps.next(read_key)) {
    std::string key(read_key);
    if (!reader.expect_colon()) return false;
    Value entry;
    if (!read_value(reader, entry)) return false;
    object.insert_or_assign(std::move(key), std::move(entry));
  }
  value = std::move(object);
  return !steps.failed();
}

// Recursive, but never deeper than the reader's nesting limit.
bool read_value(Reader& reader, Value& value) {
  const int c = reader.peek();
  switch (c) {
    case Reader::end_of_input: return reader.fail_peeked(Syntax::eof_in_value);
    case 'n':
      value = nullptr;
      return reader.read_null();
    case 't':
    case 'f':
      reader.advance();
      value = c == 't';
      return reader.read_literal_rest(c == 't' ? "rue" : "alse");
    case '"': {
      std::string_view text;
      if (!reader.read_string(text)) return false;
      value = std::string(text);
      return true;
    }
    case '[':
    case '{': {
      if (!reader.enter()) return false;
      reader.advance();
      const bool ok = c == '[' ? read_array(reader, value) : read_object(reader, value);
      reader.leave();
      if (!ok) return false;
      return c == '[' ? reader.end_array() : reader.end_object();
    }
    default: {
      if (c != '-' && (c < '0' || c > '9')) return reader.fail_peeked(Syntax::expected_value);
      Number number;
      if (!reader.read_number(number)) return false;
      switch (number.kind) {
        case Number::Kind::unsigned_integer: value = Value(number.unsigned_value); break;
        case Number::Kind::signed_integer: value = number.signed_value; break;
        case Number::Kind::floating: value = number.float_value; break;
      }
      return true;
    }
  }
}

struct ValueWriting {
  Writer& writer;
  void operator()(std::nullptr_t) const { writer.null(); }
  void operator()(bool held) const { writer.boolean(held); }
  void operator()(std::int64_t held) const { writer.integer(held); }
  void operator()(std::uint64_t held) const { writer.integer(held); }
  void operator()(double held) const { writer.number(held); }
  void operator()(const std::string& held) const { writer.string(held); }
  void operator()(const Value::Array& held) const {
    writer.begin_array();
    for (const Value& element : held) std::visit(*this, element.data);
    writer.end_array();
  }
  void operator()(const Value::Object& held) const {
    writer.begin_object();
    for (const auto& [key, element] : held) {
      writer.key(key);
      std::visit(*this, element.data);
    }
    writer.end_object();
  }
};

class AnyValueCodec final : public Codec {
 public:
  Kind kind() const override { return Kind::any; }
  bool read(Reader& reader, void* value) const override {
    return read_value(reader, *static_cast<Value*>(value));
  }
  bool write(Writer& writer, const void* value) const override {
    std::visit(ValueWriting{writer}, static_cast<const Value*>(value)->data);
    return true;
  }
};

}  // namespace

const Codec& scalar_codec(const Value*) {
  static const AnyValueCodec codec;
  return codec;
}

}  // namespace quillon::json

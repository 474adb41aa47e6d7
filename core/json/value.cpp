/*
 * Copies, compares, destroys, reads and writes JSON trees, each with an explicit list of pending
 * work in place of recursion. The codec at the end hands the reader to `read_value`, which
 * alternates between filling one target slot and asking the innermost open container for the next
 * slot; `write_value` mirrors this with a cursor for each open container. The lists hold raw
 * pointers into the tree, so a container must not move its elements while one of them is still
 * pending or open.
 */
#include "core/json/value.h"

#include <limits>
#include <utility>
#include <vector>

#include "core/json/codec_of.h"
#include "core/json/reader.h"
#include "core/json/writer.h"

namespace quillon::json {

namespace {

// Moves the elements of a container value onto `pending` and leaves the container empty.
void take_children(Value& value, std::vector<Value>& pending) {
  if (auto* array = value.get_if<Value::Array>()) {
    for (Value& element : *array) pending.push_back(std::move(element));
    // The moved-from elements still sit in the array; clearing destroys them, and their own nested
    // content is already in `pending`.
    array->clear();
  } else if (auto* object = value.get_if<Value::Object>()) {
    for (auto& [key, element] : *object) pending.push_back(std::move(element));
    object->clear();
  }
}

// An empty container counts as not filled. This ends the destructor's work: a value emptied by
// `take_children` is destroyed without starting another walk.
bool is_filled_container(const Value& value) {
  if (const auto* array = value.get_if<Value::Array>()) return !array->empty();
  if (const auto* object = value.get_if<Value::Object>()) return !object->empty();
  return false;
}

}  // namespace

Value::Value(std::uint64_t value) {
  // 9223372036854775807 is stored as signed and 9223372036854775808 as unsigned. Equality compares
  // the held type first, so one number must not have two representations.
  if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    data = static_cast<std::int64_t>(value);
  } else {
    data = value;
  }
}

Value::Value(const Value& other) {
  std::vector<std::pair<const Value*, Value*>> pending{{&other, this}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    if (const auto* array = from->get_if<Array>()) {
      // The array gets its full size at once, because the addresses of its slots wait in `pending`
      // and growth would invalidate them.
      Array& copy = to->data.emplace<Array>(array->size());
      for (std::size_t i = 0; i < array->size(); ++i) pending.emplace_back(&(*array)[i], &copy[i]);
    } else if (const auto* object = from->get_if<Object>()) {
      Object& copy = to->data.emplace<Object>();
      for (const auto& [key, element] : *object) {
        // The source is already sorted, so each key belongs at the end and the hint spares a
        // search. Map nodes stay in place, which keeps the pending pointer valid.
        pending.emplace_back(&element, &copy.emplace_hint(copy.end(), key, Value())->second);
      }
    } else {
      // Only scalars arrive here, so this copy cannot recurse into nested values.
      to->data = from->data;
    }
  }
}

Value& Value::operator=(const Value& other) {
  // The copy is complete before the old content goes, so a value can be assigned from one of its
  // own children.
  if (this != &other) *this = Value(other);
  return *this;
}

Value::~Value() {
  if (!is_filled_container(*this)) return;
  std::vector<Value> pending;
  take_children(*this, pending);
  while (!pending.empty()) {
    // Moved out before the pop, since `take_children` pushes to `pending` and could relocate a
    // value left there. For [[1],[2]] the order is [2], 2, [1], 1, and each is an empty shell or a
    // scalar when it dies.
    Value last = std::move(pending.back());
    pending.pop_back();
    take_children(last, pending);
  }
}

bool Value::operator==(const Value& other) const {
  std::vector<std::pair<const Value*, const Value*>> pending{{this, &other}};
  while (!pending.empty()) {
    const auto [left, right] = pending.back();
    pending.pop_back();
    // The integer 1 and the double 1.0 are unequal here. Past this line both sides hold the same
    // type, so the dereferences below cannot meet null.
    if (left->data.index() != right->data.index()) return false;
    if (const auto* array = left->get_if<Array>()) {
      const Array& others = *right->get_if<Array>();
      if (array->size() != others.size()) return false;
      for (std::size_t i = 0; i < array->size(); ++i) pending.emplace_back(&(*array)[i], &others[i]);
    } else if (const auto* object = left->get_if<Object>()) {
      const Object& others = *right->get_if<Object>();
      if (object->size() != others.size()) return false;
      // Both maps are sorted and equally long, so walking them in step pairs equal keys and cannot
      // run past the end of `others`.
      for (auto mine = object->begin(), theirs = others.begin(); mine != object->end(); ++mine, ++theirs) {
        if (mine->first != theirs->first) return false;
        pending.emplace_back(&mine->second, &theirs->second);
      }
    } else if (left->data != right->data) {
      return false;
    }
  }
  return true;
}

namespace {

// An array or object being filled, and whether its first element is still to come.
struct OpenContainer {
  Value* container;
  bool first = true;
};

// One scalar into `value`, or the opening of a container, which joins `open`.
bool read_scalar_or_open(Reader& reader, Value& value, std::vector<OpenContainer>& open) {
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
    case '{':
      // Each successful `enter` is matched by the `leave` in `read_value` when the container
      // closes.
      if (!reader.enter()) return false;
      reader.advance();
      if (c == '[') {
        value = Value::Array();
      } else {
        value = Value::Object();
      }
      open.push_back({&value});
      return true;
    default: {
      if (c != '-' && (c < '0' || c > '9')) return reader.fail_peeked(Syntax::expected_value);
      Number number;
      if (!reader.read_number(number)) return false;
      switch (number.kind) {
        // Goes through the unsigned constructor, so an unsigned 7 is still stored as std::int64_t.
        case Number::Kind::unsigned_integer: value = Value(number.unsigned_value); break;
        case Number::Kind::signed_integer: value = number.signed_value; break;
        case Number::Kind::floating: value = number.float_value; break;
      }
      return true;
    }
  }
}

// The value at the reader's position; each level counts against the reader's nesting limit.
bool read_value(Reader& reader, Value& root) {
  std::vector<OpenContainer> open;
  Value* target = &root;
  while (true) {
    // A null target means that a container has just closed and its parent must be asked for the
    // next element. For [1,[]] the targets are the root, the 1 and the inner array; two rounds
    // without a target then follow, the last closing the root.
    if (target != nullptr && !read_scalar_or_open(reader, *target, open)) return false;
    target = nullptr;
    if (open.empty()) return true;
    // Fetched anew each round, because opening a container can relocate the entries of `open`.
    OpenContainer& innermost = open.back();
    bool more;
    if (auto* array = innermost.container->get_if<Value::Array>()) {
      if (!reader.next_element(innermost.first, more)) return false;
      if (more) {
        // Growth may move the earlier elements, but those are finished and no entry of `open`
        // points at them.
        target = &array->emplace_back();
        continue;
      }
      reader.leave();
      open.pop_back();
      if (!reader.end_array()) return false;
      continue;
    }
    Value::Object& object = *innermost.container->get_if<Value::Object>();
    std::string_view read_key;
    if (!reader.next_key(innermost.first, more, read_key)) return false;
    if (more) {
      std::string key(read_key);
      if (!reader.expect_colon()) return false;
      // For {"a":1,"a":2} the second key resets the entry to null, and 2 is then read into it.
      target = &object.insert_or_assign(std::move(key), Value()).first->second;
      continue;
    }
    reader.leave();
    open.pop_back();
    if (!reader.end_object()) return false;
  }
}

// A container being written and how far.
struct WrittenContainer {
  const Value::Array* array = nullptr;
  std::size_t next = 0;
  const Value::Object* object = nullptr;
  Value::Object::const_iterator entry;
};

struct ScalarWriting {
  Writer& writer;
  void operator()(std::nullptr_t) const { writer.null(); }
  void operator()(bool held) const { writer.boolean(held); }
  void operator()(std::int64_t held) const { writer.integer(held); }
  void operator()(std::uint64_t held) const { writer.integer(held); }
  void operator()(double held) const { writer.number(held); }
  void operator()(const std::string& held) const { writer.string(held); }
  // std::visit needs an overload for each alternative, but `write_scalar_or_open` handles
  // containers before it visits.
  void operator()(const Value::Array&) const {}
  void operator()(const Value::Object&) const {}
};

void write_scalar_or_open(Writer& writer, const Value& value, std::vector<WrittenContainer>& open) {
  if (const auto* array = value.get_if<Value::Array>()) {
    writer.begin_array();
    open.push_back({.array = array});
  } else if (const auto* object = value.get_if<Value::Object>()) {
    writer.begin_object();
    open.push_back({.object = object, .entry = object->begin()});
  } else {
    std::visit(ScalarWriting{writer}, value.data);
  }
}

void write_value(Writer& writer, const Value& root) {
  std::vector<WrittenContainer> open;
  write_scalar_or_open(writer, root, open);
  while (!open.empty()) {
    WrittenContainer& innermost = open.back();
    if (innermost.array != nullptr) {
      if (innermost.next == innermost.array->size()) {
        writer.end_array();
        open.pop_back();
        continue;
      }
      // The cursor moves on before the element is written, because opening a nested container may
      // relocate `innermost`.
      const Value& element = (*innermost.array)[innermost.next++];
      write_scalar_or_open(writer, element, open);
      continue;
    }
    if (innermost.entry == innermost.object->end()) {
      writer.end_object();
      open.pop_back();
      continue;
    }
    const auto& [key, element] = *innermost.entry++;
    writer.key(key);
    write_scalar_or_open(writer, element, open);
  }
}

class AnyValueCodec final : public Codec {
 public:
  Kind kind() const override { return Kind::any; }
  // `value` must point to a Value, as the cast is unchecked; the same holds for `write`.
  bool read(Reader& reader, void* value) const override {
    return read_value(reader, *static_cast<Value*>(value));
  }
  bool write(Writer& writer, const void* value) const override {
    write_value(writer, *static_cast<const Value*>(value));
    return true;
  }
};

}  // namespace

// The pointer only selects the overload and is not read. The one codec has no state, so all
// callers can share it.
const Codec& scalar_codec(const Value*) {
  static const AnyValueCodec codec;
  return codec;
}

}  // namespace quillon::json

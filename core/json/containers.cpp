// The reading and writing algorithms of the generic codecs of codec_of.h.

#include <string>
#include <vector>

#include "core/json/codec_of.h"
#include "core/json/messages.h"
#include "core/json/reader.h"
#include "core/json/writer.h"

namespace quillon::json {
namespace {

// The same text serves a value that is not an array and an array that ends too early.
constexpr std::string_view pair_expectation = "a tuple of size 2";
// This key is searched for, named in the duplicate and missing failures, and written, so reading
// and writing agree on it.
constexpr std::string_view tag_key = "kind";

// The text of the tag of the object at the reader's position, which is left where it was unless
// reading fails. `found` is false when the object has no tag; `tag_end` is where its text ended.
bool look_ahead_for_tag(Reader& reader, std::string& tag, bool& found, std::size_t& tag_end) {
  const std::size_t start = reader.offset();
  if (!reader.enter()) return false;
  reader.advance();
  found = false;
  Steps steps(reader);
  std::string_view key;
  // The walk goes on to the end of the object even once the tag is found, so the tag may stand
  // anywhere among the members and a second one is noticed.
  while (steps.next(key)) {
    const bool is_tag = key == tag_key;
    if (!reader.expect_colon()) return false;
    if (!is_tag) {
      if (!reader.skip_value()) return false;
      continue;
    }
    if (found) return reader.fail_duplicate_field(tag_key);
    if (reader.peek() != '"') return reader.fail_invalid_type("variant identifier");
    std::string_view text;
    if (!reader.read_string(text)) return false;
    // A copy is kept because the view may point into the reader's scratch text, which later
    // members reuse.
    tag.assign(text);
    tag_end = reader.offset();
    found = true;
  }
  if (steps.failed()) return false;
  reader.leave();
  // Only a found tag takes the reader back to the opening brace, for the alternative to read the
  // object again. Without a tag the caller fails at once.
  if (found) reader.rewind(start);
  return true;
}

}  // namespace

bool ListCodec::read(Reader& reader, void* list) const {
  if (reader.peek() != '[') return reader.fail_invalid_type("a sequence");
  if (!reader.enter()) return false;
  reader.advance();
  // Clearing waits until the array is open, so a value of another type leaves the list as it was.
  // A later failure leaves the elements read so far, including the one that failed.
  clear(list);
  const Codec& element_codec = element();
  Steps steps(reader);
  for (std::size_t index = 0; steps.next(); ++index) {
    // Each element is read in place, into the slot that append returns. Indexes count from 0, so a
    // failure in the third element is noted at 2.
    if (!element_codec.read(reader, append(list))) {
      reader.note_failure_at(index);
      return false;
    }
  }
  reader.leave();
  // next() returns false both at the end of the list and on a failure, and failed() tells the two
  // apart before the bracket is read.
  return !steps.failed() && reader.end_array();
}

bool ListCodec::write(Writer& writer, const void* list) const {
  const Codec& element_codec = element();
  writer.begin_array();
  const std::size_t count = size(list);
  for (std::size_t i = 0; i < count; ++i) {
    if (!element_codec.write(writer, at(list, i))) return false;
  }
  writer.end_array();
  return true;
}

bool OptionalCodec::read(Reader& reader, void* optional) const {
  // No other JSON value starts with n, so one character decides. A held value that its own codec
  // writes as null therefore reads back as an empty optional.
  if (reader.peek() == 'n') {
    reset(optional);
    return reader.read_null();
  }
  return element().read(reader, emplace(optional));
}

bool OptionalCodec::write(Writer& writer, const void* optional) const {
  const void* held = get(optional);
  if (held == nullptr) {
    writer.null();
    return true;
  }
  return element().write(writer, held);
}

bool MapCodec::read(Reader& reader, void* map) const {
  if (reader.peek() != '{') return reader.fail_invalid_type("a map");
  if (!reader.enter()) return false;
  reader.advance();
  clear(map);
  const Codec& element_codec = element();
  Steps steps(reader);
  std::string_view read_key;
  std::string key;
  while (steps.next(read_key)) {
    // Copied before the value is read, because slot and the failure note need the key while the
    // value may overwrite the reader's scratch text.
    key.assign(read_key);
    if (!reader.expect_colon()) return false;
    if (!element_codec.read(reader, slot(map, key))) {
      reader.note_failure_at(key);
      return false;
    }
  }
  reader.leave();
  return !steps.failed() && reader.end_object();
}

// Reads one value into the map as it stands, without clearing it. The caller must already have
// read the key and its colon, since reading starts directly at the value.
bool MapCodec::read_entry(Reader& reader, void* map, std::string_view key) const {
  // The key may point into the reader's scratch text, which reading the value reuses.
  const std::string kept(key);
  if (element().read(reader, slot(map, kept))) return true;
  reader.note_failure_at(kept);
  return false;
}

bool MapCodec::write(Writer& writer, const void* map) const {
  writer.begin_object();
  if (!write_entries(writer, map)) return false;
  writer.end_object();
  return true;
}

bool PairCodec::read(Reader& reader, void* pair) const {
  if (reader.peek() != '[') return reader.fail_invalid_type(pair_expectation);
  if (!reader.enter()) return false;
  reader.advance();
  bool first = true;
  for (std::size_t i = 0; i < 2; ++i) {
    bool more;
    if (!reader.next_element(first, more)) return false;
    // The index equals the number of parts already read, so an array holding one element fails
    // with length 1 and an empty one with length 0.
    if (!more) return reader.fail_invalid_length(i, pair_expectation);
    if (!part_codec(i).read(reader, part(pair, i))) {
      reader.note_failure_at(i);
      return false;
    }
  }
  reader.leave();
  return reader.end_fixed_array(2);
}

bool PairCodec::write(Writer& writer, const void* pair) const {
  writer.begin_array();
  for (std::size_t i = 0; i < 2; ++i) {
    // part takes a mutable pointer, hence the cast; the result is only passed on to write.
    if (!part_codec(i).write(writer, part(const_cast<void*>(pair), i))) return false;
  }
  writer.end_array();
  return true;
}

// A name, or an object whose only key is the name and whose value is null.
bool EnumerationCodec::read(Reader& reader, void* value) const {
  const int c = reader.peek();
  if (c == Reader::end_of_input) return reader.fail_peeked(Syntax::eof_in_value);
  if (c != '"' && c != '{') return reader.fail_peeked(Syntax::expected_value);
  const bool object_form = c == '{';
  if (object_form) {
    if (!reader.enter()) return false;
    reader.advance();
    if (reader.peek() != '"') return reader.fail_invalid_type("variant identifier");
  }
  std::string_view name;
  if (!reader.read_string(name)) return false;
  // The position in names_ is the number exchanged with set and get, so the order of names_ must
  // match their numbering.
  std::size_t index = 0;
  while (index < names_.size() && names_[index] != name) ++index;
  if (index == names_.size()) return reader.fail_unknown_variant(name, names_);
  set(value, index);
  // The value is already set here, so an object form that fails further on leaves it changed.
  if (!object_form) return true;
  if (!reader.expect_colon()) return false;
  if (reader.peek() != 'n') return reader.fail_invalid_type("unit");
  if (!reader.read_null()) return false;
  reader.leave();
  const int end = reader.peek();
  // Only a closing brace may follow the null; a comma with a second key fails as an expected
  // value.
  if (end == '}') {
    reader.advance();
    return true;
  }
  return reader.fail(end == Reader::end_of_input ? Syntax::eof_in_object : Syntax::expected_value);
}

// Only the plain string form is written; the object form is accepted on reading alone.
bool EnumerationCodec::write(Writer& writer, const void* value) const {
  const std::size_t index = get(value);
  if (index >= names_.size()) {
    writer.null();  // not a declared value: nothing sensible to name
    return true;
  }
  writer.string(names_[index]);
  return true;
}

bool TaggedCodec::read(Reader& reader, void* variant) const {
  if (reader.peek() != '{') return reader.fail_invalid_type("internally tagged enum");
  std::string tag;
  bool found;
  std::size_t tag_end = 0;
  // The first pass only finds the tag; the chosen alternative then reads the same object from its
  // opening brace, tag included.
  if (!look_ahead_for_tag(reader, tag, found, tag_end)) return false;
  if (!found) return reader.fail_missing_field(tag_key);
  // Gathers the tags passed over, so that when none matches it holds them all for the failure
  // text. The variant is emplaced only on a match and is untouched by an unknown tag.
  std::vector<std::string_view> tags;
  for (std::size_t i = 0; i < alternative_count(); ++i) {
    if (alternative(i).tag() == tag) return alternative(i).read(reader, emplace(variant, i));
    tags.push_back(alternative(i).tag());
  }
  reader.rewind(tag_end);  // name the unknown tag where it was read
  return reader.fail_unknown_variant(tag, tags);
}

bool TaggedCodec::write(Writer& writer, const void* variant) const {
  const RecordTable& table = alternative(index(variant));
  writer.begin_object();
  writer.key(tag_key);
  writer.string(table.tag());
  // write_fields adds its members to the object already open here, after the tag.
  if (!table.write_fields(writer, get(variant))) return false;
  writer.end_object();
  return true;
}

}  // namespace quillon::json

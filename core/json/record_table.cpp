#include "core/json/record_table.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/json/codec_of.h"
#include "core/json/messages.h"
#include "core/json/reader.h"
#include "core/json/writer.h"

namespace quillon::json {
namespace {

constexpr std::size_t not_found = static_cast<std::size_t>(-1);

bool is_defaulted(const Field& field) {
  return field.presence == Presence::defaulted || field.presence == Presence::defaulted_or_null;
}

// Which declared keys have come; records have a few dozen fields, so this stays on the stack.
class SeenFields {
 public:
  explicit SeenFields(std::size_t count) : overflow_(count > inline_bits ? count : 0, false) {}
  // False when the field was seen before.
  bool mark(std::size_t index) {
    if (!overflow_.empty()) {
      if (overflow_[index]) return false;
      overflow_[index] = true;
      return true;
    }
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    if (words_[index / 64] & bit) return false;
    words_[index / 64] |= bit;
    return true;
  }
  bool seen(std::size_t index) const {
    if (!overflow_.empty()) return overflow_[index];
    return (words_[index / 64] >> (index % 64)) & 1;
  }

 private:
  static constexpr std::size_t inline_bits = 256;
  std::uint64_t words_[inline_bits / 64] = {};
  std::vector<bool> overflow_;
};

}  // namespace

RecordTable::RecordTable(std::string_view name, std::vector<Field> fields, std::string_view tag)
    : name_(name),
      fields_(std::move(fields)),
      tag_(tag),
      further_(fields_.size()),
      last_required_(fields_.size()),
      expectation_(struct_expectation(name)),
      length_expectation_(struct_length_expectation(name, fields_.size())) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].presence == Presence::further) further_ = i;
    if (fields_[i].presence == Presence::required) last_required_ = i;
  }
}

RecordTable::RecordTable(std::string_view name, ArrayEnd array_end, std::vector<Field> fields)
    : RecordTable(name, std::move(fields)) {
  array_end_ = array_end;
}

bool RecordTable::may_leave_off(std::size_t index) const {
  const Field& field = fields_[index];
  switch (array_end_) {
    case ArrayEnd::complete: return is_defaulted(field);
    case ArrayEnd::may_stop_early: return is_defaulted(field) || field.presence == Presence::optional;
    case ArrayEnd::reaches_last_required:
      // A defaulted field before the last required one keeps its default, so the length
      // reported is the place of the first field the array still owes.
      return last_required_ == fields_.size() || index > last_required_ || is_defaulted(field);
  }
  return false;
}

std::size_t RecordTable::find(std::string_view key, std::size_t hint) const {
  if (hint < fields_.size() && hint != further_ && fields_[hint].key == key) return hint;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (i != further_ && fields_[i].key == key) return i;
  }
  return not_found;
}

bool RecordTable::read(Reader& reader, void* record) const {
  const int c = reader.peek();
  const bool has_array_form = further_ == fields_.size();
  if (c != '{' && (c != '[' || !has_array_form)) return reader.fail_invalid_type(expectation_);
  if (!reader.enter()) return false;
  reader.advance();
  const bool ok = c == '{' ? read_object(reader, record) : read_array(reader, record);
  reader.leave();
  return ok;
}

bool RecordTable::read_object_form(Reader& reader, void* record) const {
  if (reader.peek() != '{') return reader.fail_invalid_type(expectation_);
  return read(reader, record);
}

std::optional<std::size_t> RecordTable::index_of(std::string_view key) const {
  const std::size_t index = find(key, 0);
  if (index == not_found) return std::nullopt;
  return index;
}

bool RecordTable::read_object(Reader& reader, void* record) const {
  SeenFields seen(fields_.size());
  RefusedFields refused;
  std::size_t hint = 0;
  Steps steps(reader);
  std::string_view key;
  while (steps.next(key)) {
    const std::size_t index = find(key, hint);
    if (index != not_found && !seen.mark(index)) {
      // The marketplace's answers may repeat a key: the last value given holds.
      if (!reader.takes_every_spelling()) return reader.fail_duplicate_field(fields_[index].key);
      fields_[index].reset(record);
    }
    if (!reader.expect_colon()) return false;
    if (index == not_found) {
      if (!read_further_key(reader, record, key)) return false;
      continue;
    }
    const Reader::Mark start = reader.mark();
    const bool read = read_field(reader, fields_[index], record);
    if ((!read || !refused.empty()) && !settle_refusal(reader, index, start, read, refused)) return false;
    hint = index + 1;
  }
  if (steps.failed()) return false;
  // The first value refused that no later value of its key replaced.
  if (!refused.empty()) return reader.fail_again(std::move(refused.front().second));
  // The reader now stands before the closing brace, where a missing key is reported.
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].presence == Presence::required && !seen.seen(i)) {
      return reader.fail_missing_field(fields_[i].key);
    }
  }
  return reader.end_object();
}

bool RecordTable::settle_refusal(Reader& reader, std::size_t index, Reader::Mark start, bool read,
                                 RefusedFields& refused) const {
  if (!read && !reader.takes_every_spelling()) return false;
  // This value replaces an earlier one refused.
  std::erase_if(refused, [&](const RefusedFields::value_type& earlier) { return earlier.first == index; });
  if (read) return true;
  // The key may come again with a value that reads: the failure waits for the object's end, past
  // a value that is well-formed JSON (a text cut short or broken fails here, as it is).
  Reader::Failure failure = reader.take_failure();
  reader.return_to(start);
  if (!reader.skip_value()) return reader.fail_again(std::move(failure));
  refused.emplace_back(index, std::move(failure));
  return true;
}

bool RecordTable::read_field(Reader& reader, const Field& field, void* record) const {
  if (field.presence == Presence::defaulted_or_null && reader.peek() == 'n') return reader.read_null();
  if (field.codec().read(reader, field.member(record))) return true;
  reader.note_failure_at(field.key);
  return false;
}

bool RecordTable::read_further_key(Reader& reader, void* record, std::string_view key) const {
  if (further_ == fields_.size()) return reader.skip_value();
  const Field& field = fields_[further_];
  const auto& map = static_cast<const MapCodec&>(field.codec());
  // Nesting under a key the record does not declare has no limit; a kept value of any kind is read
  // without the call stack, so it may nest as deep as the input.
  if (map.element().kind() == Kind::any) {
    Reader::Unbounded unbounded(reader);
    return map.read_entry(reader, field.member(record), key);
  }
  return map.read_entry(reader, field.member(record), key);
}

bool RecordTable::read_array(Reader& reader, void* record) const {
  bool first = true;
  bool more = true;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (more && !reader.next_element(first, more)) return false;
    const Field& field = fields_[i];
    if (!more) {
      if (may_leave_off(i)) continue;
      return reader.fail_invalid_length(i, length_expectation_);
    }
    if (!read_field(reader, field, record)) return false;
  }
  return reader.end_fixed_array(fields_.size());
}

bool RecordTable::write(Writer& writer, const void* record) const {
  writer.begin_object();
  if (!write_fields(writer, record)) return false;
  writer.end_object();
  return true;
}

bool RecordTable::write_fields(Writer& writer, const void* record) const {
  for (const Field& field : fields_) {
    const Codec& codec = field.codec();
    const void* member = field.member(const_cast<void*>(record));
    if (field.writing == Writing::not_written) continue;
    if (field.writing == Writing::when_present && codec.kind() == Kind::optional &&
        !static_cast<const OptionalCodec&>(codec).holds_value(member)) {
      continue;
    }
    if (field.writing == Writing::when_not_empty && codec.kind() == Kind::list &&
        static_cast<const ListCodec&>(codec).is_empty(member)) {
      continue;
    }
    if (field.presence == Presence::further) {
      if (!static_cast<const MapCodec&>(codec).write_entries(writer, member)) return false;
      continue;
    }
    writer.key(field.key);
    if (!codec.write(writer, member)) return false;
  }
  return true;
}

}  // namespace quillon::json

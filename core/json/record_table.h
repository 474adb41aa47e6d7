#pragma once
// A record's field table: its name (quoted as "struct <name>" in messages) and its fields in
// declaration order. It is the record's codec: it reads the object form and the array form and
// writes the object form. Declare tables with record.h.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/codec.h"
#include "core/json/reader.h"

namespace quillon::json {

enum class Presence {
  required,   // the key must come; null only where the type takes it
  optional,   // absent or null reads as none (the member is a std::optional)
  defaulted,  // absent keeps the member's default; null is not the default
  defaulted_or_null,  // absent or null keeps the member's default (a key the answer may leave out
                      // or send as null, read into a plain member)
  further,    // a std::map<std::string, X> member without a key of its own: it takes every key
              // that the record does not declare (a later duplicate replacing the earlier one)
              // and writes them at its place among the fields; such a record has no array form
};

// How short the array form of a record may be.
enum class ArrayEnd {
  complete,        // only defaulted fields may be left off the end
  may_stop_early,  // the array may stop before any field that is not required; the fields after
                   // the last value given keep their defaults (none for optional ones)
  reaches_last_required,  // the array must reach the last required field (every field before it
                          // but the defaulted ones, optional ones included, needs its place); the
                          // fields after it may be left off and keep their defaults
};

enum class Writing {
  written,
  not_written,   // read, but left out when writing
  when_present,    // an optional member, left out when it holds none (instead of null)
  when_not_empty,  // a list, left out when it holds no element
};

struct Field {
  std::string_view key;
  const Codec& (*codec)();
  Presence presence;
  Writing writing;
  void* (*member)(void* record);
  // Puts the member back to its value in a fresh record, before a key given again is read anew.
  void (*reset)(void* record);
};

class RecordTable final : public Codec {
 public:
  // `tag` is set only for the alternatives of a tagged enumeration: the text of their "kind".
  // The fields are mostly given as a braced list; a vector lets records that share fields build
  // their tables from common parts.
  RecordTable(std::string_view name, std::vector<Field> fields, std::string_view tag = {});
  // A record whose array form may stop early (answers whose every key may be absent).
  RecordTable(std::string_view name, ArrayEnd array_end, std::vector<Field> fields);

  std::string_view name() const { return name_; }
  std::string_view tag() const { return tag_; }
  std::span<const Field> fields() const { return fields_; }

  Kind kind() const override { return Kind::record; }
  bool read(Reader& reader, void* record) const override;
  bool write(Writer& writer, const void* record) const override;
  // The object form only; any other value fails as not this record.
  bool read_object_form(Reader& reader, void* record) const;
  // The index of the declared field whose key is exactly `key`, or none.
  std::optional<std::size_t> index_of(std::string_view key) const;
  // The fields' keys and values, for a writer that has opened the object itself.
  bool write_fields(Writer& writer, const void* record) const;

 private:
  // The values of an answer's keys that were refused, in the order read, by field index: each
  // fails the record unless a later value of the same key reads.
  using RefusedFields = std::vector<std::pair<std::size_t, Reader::Failure>>;

  bool read_object(Reader& reader, void* record) const;
  // After the value of field `index`, read from `start` or refused (`read`): in an answer, a refused
  // value is noted in `refused` and skipped, and a value that reads forgets the refusal of an
  // earlier one. False when the refusal fails the record at once.
  bool settle_refusal(Reader& reader, std::size_t index, Reader::Mark start, bool read, RefusedFields& refused) const;
  bool read_array(Reader& reader, void* record) const;
  // A declared field's value; a failure names the field's key on its way out.
  bool read_field(Reader& reader, const Field& field, void* record) const;
  // The value of a key that the record does not declare: kept by the `further` field, or skipped.
  bool read_further_key(Reader& reader, void* record, std::string_view key) const;
  // Whether an array form that ended before field `index` leaves it at its default.
  bool may_leave_off(std::size_t index) const;
  // The index of the field with this key, looked for first at `hint` (keys mostly come in order).
  std::size_t find(std::string_view key, std::size_t hint) const;

  std::string_view name_;
  std::vector<Field> fields_;
  std::string_view tag_;
  std::size_t further_;  // the index of the `further` field, or the field count
  std::size_t last_required_;  // the index of the last required field, or the field count
  ArrayEnd array_end_ = ArrayEnd::complete;
  std::string expectation_;
  std::string length_expectation_;
};

}  // namespace quillon::json

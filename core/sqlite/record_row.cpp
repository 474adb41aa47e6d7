/*
 * Fills a record's members from a result row through its field table, without knowing the record's
 * type. The column count is checked first; then each field's codec kind picks the C++ type,
 * Row::get reads the column as that type, and the value is moved into the member the table points
 * at. The first error ends the read.
 */
#include "core/sqlite/record_row.h"

#include "core/json/codec_of.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace quillon::sqlite {

namespace {

// T must be the exact type of the object at member. The column is read before the member is
// written, so a failed read leaves the member as it was.
template <class T>
std::expected<void, Error> assign(const Row& row, int index, void* member) {
  auto value = row.get<T>(index);
  if (!value) return std::unexpected(std::move(value.error()));
  *static_cast<T*>(member) = std::move(*value);
  return {};
}

// With true and double this is an optional double, with false a plain double, so one switch serves
// both sorts of field.
template <bool optional, class T>
using Slot = std::conditional_t<optional, std::optional<T>, T>;

Error unsupported_field(const json::RecordTable& table, const json::Field& field) {
  return Error{ErrorKind::invalid_column_type, 0,
               fmt::format("field `{}` of struct {} has a type that no column is read into", field.key,
                           table.name())};
}

// Each kind below stands for exactly one C++ type (codec_of.h), which makes the casts sound.
template <bool optional>
std::expected<void, Error> read_scalar(json::Kind kind, const Row& row, int index, void* member,
                                       const json::RecordTable& table, const json::Field& field) {
  switch (kind) {
    case json::Kind::text: return assign<Slot<optional, std::string>>(row, index, member);
    case json::Kind::boolean: return assign<Slot<optional, bool>>(row, index, member);
    case json::Kind::i64: return assign<Slot<optional, std::int64_t>>(row, index, member);
    case json::Kind::i32: return assign<Slot<optional, std::int32_t>>(row, index, member);
    case json::Kind::i16: return assign<Slot<optional, std::int16_t>>(row, index, member);
    case json::Kind::u8: return assign<Slot<optional, std::uint8_t>>(row, index, member);
    case json::Kind::u32: return assign<Slot<optional, std::uint32_t>>(row, index, member);
    case json::Kind::u64: return assign<Slot<optional, std::uint64_t>>(row, index, member);
    case json::Kind::f64: return assign<Slot<optional, double>>(row, index, member);
    default: return std::unexpected(unsupported_field(table, field));
  }
}

}  // namespace

std::expected<void, Error> check_column_count(const Row& row, const json::RecordTable& table) {
  // More columns are refused as well as fewer: 4 columns for 3 fields is an error.
  if (static_cast<std::size_t>(row.column_count()) == table.fields().size()) return {};
  return std::unexpected(Error{ErrorKind::column_count, 0,
                               fmt::format("struct {} has {} fields, the row {} columns", table.name(),
                                           table.fields().size(), row.column_count())});
}

std::expected<void, Error> read_fields(const Row& row, const json::RecordTable& table, void* record) {
  // Comes before the loop so that no index runs past the row's columns and a mismatched row leaves
  // the record untouched.
  if (auto counted = check_column_count(row, table); !counted) return counted;
  const auto fields = table.fields();
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const json::Field& field = fields[index];
    const json::Codec& codec = field.codec();
    void* member = field.member(record);
    const int column = static_cast<int>(index);
    auto read = codec.kind() == json::Kind::optional
                    ? read_scalar<true>(static_cast<const json::OptionalCodec&>(codec).element().kind(), row, column,
                                        member, table, field)
                    : read_scalar<false>(codec.kind(), row, column, member, table, field);
    // Fields before the failing one keep the values just read, so the record is then partly
    // filled.
    if (!read) return read;
  }
  return {};
}

}  // namespace quillon::sqlite

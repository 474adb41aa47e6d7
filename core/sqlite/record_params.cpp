/*
 * Turns a record into bound values and builds the SQL fragments that go with them. The kind of a
 * field's codec picks the C++ type its member is read as, and the value becomes a Param; for an
 * optional, the element's kind decides. Parameters and columns follow the same table order, so the
 * value of the first field belongs to ?1.
 */
#include "core/sqlite/record_params.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "core/json/codec_of.h"

namespace quillon::sqlite {
namespace {

// T must be the member's exact type, as the pointer is cast unchecked. The result refers into the
// record and is no copy.
template <class T>
const T& member_of(const json::Field& field, const void* record) {
  // The table's accessor takes a mutable record; the value is only read.
  return *static_cast<const T*>(field.member(const_cast<void*>(record)));
}

template <class T>
Param optional_param(const json::Field& field, const void* record) {
  // Held by reference: a Param of a text is only a view, and a local copy would leave it dangling
  // on return.
  const auto& value = member_of<std::optional<T>>(field, record);
  if (!value) return nullptr;
  return Param(*value);
}

// Each kind stands for exactly one C++ type (codec_of.h), which makes the casts sound.
Param scalar_param(json::Kind kind, const json::Field& field, const void* record) {
  switch (kind) {
    case json::Kind::text: return Param(member_of<std::string>(field, record));
    case json::Kind::boolean: return Param(member_of<bool>(field, record) ? 1 : 0);
    case json::Kind::i64: return Param(member_of<std::int64_t>(field, record));
    case json::Kind::i32: return Param(member_of<std::int32_t>(field, record));
    case json::Kind::i16: return Param(member_of<std::int16_t>(field, record));
    case json::Kind::u8: return Param(member_of<std::uint8_t>(field, record));
    case json::Kind::u32: return Param(member_of<std::uint32_t>(field, record));
    case json::Kind::f64: return Param(member_of<double>(field, record));
    default: return nullptr;
  }
}

Param optional_scalar_param(json::Kind kind, const json::Field& field, const void* record) {
  switch (kind) {
    case json::Kind::text: return optional_param<std::string>(field, record);
    case json::Kind::boolean: return optional_param<bool>(field, record);
    case json::Kind::i64: return optional_param<std::int64_t>(field, record);
    case json::Kind::i32: return optional_param<std::int32_t>(field, record);
    case json::Kind::f64: return optional_param<double>(field, record);
    default: return nullptr;
  }
}

}  // namespace

Param field_param(const json::Field& field, const void* record) {
  const json::Codec& codec = field.codec();
  if (codec.kind() == json::Kind::optional) {
    // The kind says that the codec is an OptionalCodec, which the downcast relies on.
    return optional_scalar_param(static_cast<const json::OptionalCodec&>(codec).element().kind(), field, record);
  }
  return scalar_param(codec.kind(), field, record);
}

std::vector<Param> record_params(const json::RecordTable& table, const void* record) {
  std::vector<Param> params;
  params.reserve(table.fields().size());
  for (const json::Field& field : table.fields()) params.push_back(field_param(field, record));
  return params;
}

std::string column_list(const json::RecordTable& table, std::size_t count) {
  std::string columns;
  // Clamped because first() past the end of a span is undefined: with fields a, b, c a count of 2
  // gives "a, b" and the default gives all three.
  for (const json::Field& field : table.fields().first(std::min(count, table.fields().size()))) {
    if (!columns.empty()) columns += ", ";
    columns += field.key;
  }
  return columns;
}

std::string numbered_placeholders(std::size_t count) {
  std::string placeholders;
  // SQLite numbers parameters from 1, so 3 gives "?1, ?2, ?3" and 0 gives an empty string.
  for (std::size_t position = 1; position <= count; ++position) {
    if (position > 1) placeholders += ", ";
    placeholders += fmt::format("?{}", position);
  }
  return placeholders;
}

std::string excluded_assignments(const std::vector<std::string_view>& columns) {
  std::string assignments;
  for (std::string_view column : columns) {
    if (!assignments.empty()) assignments += ", ";
    // In an upsert, excluded is the row that could not be inserted. The column goes in unquoted,
    // so it must be a plain SQL name.
    assignments += fmt::format("{0} = excluded.{0}", column);
  }
  return assignments;
}

}  // namespace quillon::sqlite

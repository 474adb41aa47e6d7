/*
 * Turns a record's field table into the matching parts of an SQL statement: column list, numbered
 * placeholders and parameter values. The three functions walk the same `fields()` in the same
 * order, and that order alone pairs ?3 with the third column. Values are read through untyped
 * member pointers, the codec's kind choosing the C++ type to read.
 */
#include "app/db/compliance/row_columns.h"

#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "core/json/codec_of.h"

namespace quillon::db {

namespace {

template <class T>
sqlite::Param value_of(const void* member, bool optional) {
  if (optional) return sqlite::Param(*static_cast<const std::optional<T>*>(member));
  return sqlite::Param(*static_cast<const T*>(member));
}

// Each kind stands for exactly one C++ type (codec_of.h), which makes the casts sound.
std::optional<sqlite::Param> param_of(json::Kind kind, const void* member, bool optional) {
  switch (kind) {
    case json::Kind::text: return value_of<std::string>(member, optional);
    case json::Kind::boolean: return value_of<bool>(member, optional);
    case json::Kind::i64: return value_of<std::int64_t>(member, optional);
    case json::Kind::i32: return value_of<std::int32_t>(member, optional);
    case json::Kind::f64: return value_of<double>(member, optional);
    // No result means that the kind fits no column; an empty optional member still gives a Param.
    default: return std::nullopt;
  }
}

}  // namespace

std::string column_names(const json::RecordTable& table) {
  std::string names;
  for (const json::Field& field : table.fields()) {
    if (!names.empty()) names += ", ";
    names += field.key;
  }
  return names;
}

std::string column_placeholders(const json::RecordTable& table) {
  std::string placeholders;
  // SQLite numbers parameters from 1, so field 0 gets ?1; three fields give "?1, ?2, ?3".
  for (std::size_t i = 1; i <= table.fields().size(); ++i) {
    placeholders += fmt::format("{}?{}", i == 1 ? "" : ", ", i);
  }
  return placeholders;
}

std::expected<std::vector<sqlite::Param>, sqlite::Error> column_values(const json::RecordTable& table,
                                                                       const void* record) {
  std::vector<sqlite::Param> values;
  values.reserve(table.fields().size());
  for (const json::Field& field : table.fields()) {
    const json::Codec& codec = field.codec();
    const bool optional = codec.kind() == json::Kind::optional;
    // An optional's own kind doesn't tell what it holds, so its element's kind picks the cast,
    // while `optional` makes the cast go to std::optional of that type.
    const json::Kind kind = optional ? static_cast<const json::OptionalCodec&>(codec).element().kind() : codec.kind();
    auto value = param_of(kind, field.member(const_cast<void*>(record)), optional);
    if (!value) {
      return std::unexpected(sqlite::Error{sqlite::ErrorKind::invalid_column_type, 0,
                                           fmt::format("field `{}` of struct {} has a type that no column holds",
                                                       field.key, table.name())});
    }
    values.push_back(*value);
  }
  return values;
}

}  // namespace quillon::db

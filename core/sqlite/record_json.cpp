#include "core/sqlite/record_json.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "core/json/codec_of.h"
#include "core/json/float_format.h"
#include "core/json/writer.h"
#include "core/sqlite/record_row.h"
#include "core/text/utf8.h"

namespace quillon::sqlite {
namespace {

template <class T>
bool has_codec_of(const json::Field& field) {
  return field.codec == &json::codec_of<T> || field.codec == &json::codec_of<std::optional<T>>;
}

Error unwritable_field(const json::RecordTable& table, std::string_view key) {
  return Error{ErrorKind::invalid_column_type, 0,
               fmt::format("field `{}` of struct {} is not written straight from a row", key, table.name())};
}

// The stored bytes as they are, checked as a text field's read checks them.
std::expected<void, Error> append_text(std::string& out, const Row& row, int index) {
  if (row.storage_class(index) == StorageClass::text) {
    const std::string_view text = row.column_bytes(index);
    if (text::is_valid_utf8(text)) {
      json::append_quoted(out, text);
      return {};
    }
  }
  return std::unexpected(row.get<std::string>(index).error());
}

std::expected<void, Error> append_integer(std::string& out, const Row& row, int index) {
  auto value = row.get<std::int64_t>(index);
  if (!value) return std::unexpected(std::move(value.error()));
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, *value).ptr);
  return {};
}

std::expected<void, Error> append_real(std::string& out, const Row& row, int index) {
  auto value = row.get<double>(index);
  if (!value) return std::unexpected(std::move(value.error()));
  json::append_float(out, *value);
  return {};
}

}  // namespace

RecordJson::RecordJson(const json::RecordTable& table) : table_(table) {
  for (const json::Field& field : table.fields()) {
    Scalar scalar = Scalar::unsupported;
    if (has_codec_of<std::string>(field)) scalar = Scalar::text;
    if (has_codec_of<std::int64_t>(field)) scalar = Scalar::integer;
    if (has_codec_of<double>(field)) scalar = Scalar::real;
    if (field.writing != json::Writing::written) scalar = Scalar::unsupported;
    std::string opening(columns_.empty() ? "{" : ",");
    json::append_quoted(opening, field.key);
    opening += ':';
    columns_.push_back({field.key, std::move(opening), scalar, field.codec().kind() == json::Kind::optional});
  }
}

std::expected<void, Error> RecordJson::append(std::string& out, const Row& row) const {
  if (auto counted = check_column_count(row, table_); !counted) return counted;
  for (int index = 0; index < static_cast<int>(columns_.size()); ++index) {
    const Column& column = columns_[index];
    out += column.opening;
    std::expected<void, Error> appended;
    if (column.nullable && row.storage_class(index) == StorageClass::null) {
      out += "null";
    } else if (column.scalar == Scalar::text) {
      appended = append_text(out, row, index);
    } else if (column.scalar == Scalar::integer) {
      appended = append_integer(out, row, index);
    } else if (column.scalar == Scalar::real) {
      appended = append_real(out, row, index);
    } else {
      appended = std::unexpected(unwritable_field(table_, column.key));
    }
    if (!appended) return appended;
  }
  out += columns_.empty() ? "{}" : "}";
  return {};
}

}  // namespace quillon::sqlite

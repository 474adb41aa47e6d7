/*
 * Reads the current row of an SQLite statement without letting SQLite convert texts or blobs. The
 * typed getters look at the column's storage class first, fetch the value only when it suits, and
 * otherwise answer an error naming the class, index and column. Texts and blobs come back as views
 * of SQLite's memory, which end at the latest with the statement's next step or reset.
 */
#include "core/sqlite/row.h"

#include "core/text/utf8.h"

#include <sqlite3.h>

#include <fmt/format.h>

namespace quillon::sqlite {

std::string_view storage_class_name(StorageClass storage) {
  switch (storage) {
    case StorageClass::integer: return "Integer";
    case StorageClass::real: return "Real";
    case StorageClass::text: return "Text";
    case StorageClass::blob: return "Blob";
    case StorageClass::null: return "Null";
  }
  return "Null";
}

int Row::column_count() const { return sqlite3_column_count(statement_); }

std::string_view Row::column_name(int index) const {
  // SQLite gives null when the index is out of range or memory runs out.
  const char* name = sqlite3_column_name(statement_, index);
  return name ? std::string_view(name) : std::string_view();
}

StorageClass Row::storage_class(int index) const {
  // Must be asked before any converting read, after which SQLite leaves the type undefined.
  switch (sqlite3_column_type(statement_, index)) {
    case SQLITE_INTEGER: return StorageClass::integer;
    case SQLITE_FLOAT: return StorageClass::real;
    case SQLITE_TEXT: return StorageClass::text;
    case SQLITE_BLOB: return StorageClass::blob;
    default: return StorageClass::null;
  }
}

std::string_view Row::column_bytes(int index) const {
  const StorageClass storage = storage_class(index);
  // Other classes give an empty view, just as an empty text does; text_bytes tells the two apart.
  if (storage != StorageClass::text && storage != StorageClass::blob) return {};
  // Asked for in the column's own class, so SQLite converts nothing.
  const void* bytes = storage == StorageClass::text ? static_cast<const void*>(sqlite3_column_text(statement_, index))
                                                    : sqlite3_column_blob(statement_, index);
  return {static_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(statement_, index))};
}

std::optional<std::string_view> Row::text_bytes(int index) const {
  // The bytes are not checked as UTF-8 here; get_text adds that.
  if (storage_class(index) != StorageClass::text) return std::nullopt;
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
  return std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)));
}

std::expected<std::int64_t, Error> Row::get_integer(int index) const {
  if (storage_class(index) != StorageClass::integer) return std::unexpected(type_error(index));
  return sqlite3_column_int64(statement_, index);
}

std::expected<double, Error> Row::get_real(int index) const {
  switch (storage_class(index)) {
    case StorageClass::real: return sqlite3_column_double(statement_, index);
    // Exact up to 2^53 in magnitude; beyond that it may round, as 9007199254740993 becomes
    // 9007199254740992.
    case StorageClass::integer: return static_cast<double>(sqlite3_column_int64(statement_, index));
    default: return std::unexpected(type_error(index));
  }
}

std::expected<std::string_view, Error> Row::get_text(int index) const {
  const auto bytes = text_bytes(index);
  if (!bytes) return std::unexpected(type_error(index));
  const std::string_view text = *bytes;
  // SQLite stores the bytes it is given as text without validating them, so the check falls to the
  // read.
  if (!text::is_valid_utf8(text)) {
    return std::unexpected(Error{ErrorKind::invalid_utf8, 0,
                                 fmt::format("Invalid UTF-8 text at index: {}, name: {}", index, column_name(index))});
  }
  return text;
}

// A NULL in column 0 named title gives "Invalid column type Null at index: 0, name: title".
Error Row::type_error(int index) const {
  return Error{ErrorKind::invalid_column_type, 0,
               fmt::format("Invalid column type {} at index: {}, name: {}",
                           storage_class_name(storage_class(index)), index, column_name(index))};
}

// Takes the value from the caller so that the message can show it: "Integer 300 out of range at
// index: 2, name: n".
Error Row::range_error(int index, std::int64_t value) const {
  return Error{ErrorKind::out_of_range, 0,
               fmt::format("Integer {} out of range at index: {}, name: {}", value, index, column_name(index))};
}

}  // namespace quillon::sqlite

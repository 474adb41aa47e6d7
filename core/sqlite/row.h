#pragma once
// Strict reading of one result row, column by position. An integer field takes only INTEGER, a
// float REAL or INTEGER, a text only valid UTF-8 TEXT, a boolean INTEGER (0 false, anything else
// true); NULL only where the field is optional. A narrower integer is range-checked. Errors name the
// column's index, its name and the storage class found.

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/sqlite/error.h"

struct sqlite3_stmt;

namespace quillon::sqlite {

enum class StorageClass { integer, real, text, blob, null };

std::string_view storage_class_name(StorageClass storage);

class Row {
 public:
  explicit Row(sqlite3_stmt* statement) : statement_(statement) {}

  int column_count() const;
  std::string_view column_name(int index) const;
  StorageClass storage_class(int index) const;
  // The stored bytes of a TEXT or BLOB column as they are, unchecked (empty for other classes);
  // valid until the next step.
  std::string_view column_bytes(int index) const;
  // The stored bytes of a TEXT column as they are, unchecked; none for other classes. Valid until
  // the next step.
  std::optional<std::string_view> text_bytes(int index) const;

  // T: std::int64_t or a narrower integer, bool, double, std::string, std::string_view (valid until
  // the next step, checked as a text is), or std::optional of one.
  template <class T>
  std::expected<T, Error> get(int index) const;

 private:
  std::expected<std::int64_t, Error> get_integer(int index) const;
  std::expected<double, Error> get_real(int index) const;
  std::expected<std::string_view, Error> get_text(int index) const;
  Error type_error(int index) const;
  Error range_error(int index, std::int64_t value) const;

  template <class T>
  struct IsOptional : std::false_type {};
  template <class T>
  struct IsOptional<std::optional<T>> : std::true_type {};

  sqlite3_stmt* statement_;
};

template <class T>
std::expected<T, Error> Row::get(int index) const {
  // g++ 12's std::expected has no transform/and_then, hence the plain branches.
  if constexpr (IsOptional<T>::value) {
    if (storage_class(index) == StorageClass::null) return T{};
    auto value = get<typename T::value_type>(index);
    if (!value) return std::unexpected(std::move(value.error()));
    return T{std::move(*value)};
  } else if constexpr (std::same_as<T, std::string_view>) {
    return get_text(index);
  } else if constexpr (std::same_as<T, std::string>) {
    auto text = get_text(index);
    if (!text) return std::unexpected(std::move(text.error()));
    return std::string(*text);
  } else if constexpr (std::same_as<T, double>) {
    return get_real(index);
  } else {
    static_assert(std::integral<T>, "no column reading for this type");
    auto value = get_integer(index);
    if (!value) return std::unexpected(std::move(value.error()));
    if constexpr (std::same_as<T, bool>) {
      return *value != 0;
    } else {
      if (!std::in_range<T>(*value)) return std::unexpected(range_error(index, *value));
      return static_cast<T>(*value);
    }
  }
}

// The row mapper of a query whose one column is the value, such as "SELECT count(*) ...".
template <class T>
inline constexpr auto first_column = [](const Row& row) { return row.get<T>(0); };

}  // namespace quillon::sqlite

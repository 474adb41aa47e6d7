#pragma once
// The error texts of commands whose storage operation failed: the command's prefix, then the
// database error's text.

#include <expected>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/sqlite/error.h"

namespace quillon::db {

// The prefix of the settings, reference and shell commands.
inline constexpr std::string_view sql_error_prefix = "Ошибка: ";
// The prefix of the bulk imports.
inline constexpr std::string_view import_error_prefix = "Ошибка импорта: ";

// `prefix` followed by the database error's text.
std::string prefixed_error(std::string_view prefix, const sqlite::Error& error);

// "Ошибка: {}" with the database error's text.
std::string format_sql_error(const sqlite::Error& error);

// The storage result as a command answers it: its value, or its error's text behind `prefix`.
template <class T>
std::expected<T, std::string> with_error_text(std::expected<T, sqlite::Error> result,
                                              std::string_view prefix = sql_error_prefix) {
  if (!result) return std::unexpected(prefixed_error(prefix, result.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

}  // namespace quillon::db

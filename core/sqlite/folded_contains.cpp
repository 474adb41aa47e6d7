/*
 * Registers a two-argument SQL function that lower-cases its first value and looks for the second
 * in it byte by byte, the second taken as it comes.
 */
#include "core/sqlite/folded_contains.h"

#include <sqlite3.h>

#include <string_view>

#include "core/text/unicode_case.h"

namespace quillon::sqlite {
namespace {

std::string_view text_of(sqlite3_value* value) {
  // The text call comes before the byte count, since it may convert the value and so change its
  // length: the number 12 becomes two bytes.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
}

void folded_contains(sqlite3_context* context, int, sqlite3_value** values) {
  // Without this a NULL would be searched as an empty text.
  if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
    sqlite3_result_int(context, 0);
    return;
  }
  const std::string_view needle = text_of(values[1]);
  const std::string folded = text::full_lower_case(text_of(values[0]));
  sqlite3_result_int(context, folded.find(needle) != std::string::npos ? 1 : 0);
}

}  // namespace

std::expected<void, Error> add_folded_contains(Connection& connection) {
  const int created = sqlite3_create_function_v2(connection.db_, "folded_contains", 2,
                                                 SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &folded_contains,
                                                 nullptr, nullptr, nullptr);
  if (created != SQLITE_OK) return std::unexpected(last_error(connection.db_));
  return {};
}

}  // namespace quillon::sqlite

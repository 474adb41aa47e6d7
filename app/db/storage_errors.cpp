/*
 * Joins a prefix and the database error's message with nothing between them, so each prefix brings
 * its own separator.
 */
#include "app/db/storage_errors.h"

#include <fmt/format.h>

namespace quillon::db {

std::string prefixed_error(std::string_view prefix, const sqlite::Error& error) {
  return fmt::format("{}{}", prefix, error.message);
}

std::string format_sql_error(const sqlite::Error& error) { return prefixed_error(sql_error_prefix, error); }

}  // namespace quillon::db

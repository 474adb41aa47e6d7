/*
 * Words a failure for display, adding its place in the input when one is known.
 */
#include "core/json/read_error.h"

#include <fmt/format.h>

namespace quillon::json {

std::string ReadError::text() const {
  if (!position) return message;
  return fmt::format("{} at line {} column {}", message, position->line, position->column);
}

}  // namespace quillon::json

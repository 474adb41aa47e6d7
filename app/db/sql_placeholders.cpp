/*
 * Appends one numbered parameter per id, with a comma before each but the first.
 */
#include "app/db/sql_placeholders.h"

#include <fmt/format.h>

#include <iterator>

namespace quillon::db {

std::string id_placeholders(std::size_t count) {
  std::string list;
  for (std::size_t index = 0; index < count; ++index) {
    // A count of 3 gives "?3,?4,?5"; a count of 0 gives an empty text.
    fmt::format_to(std::back_inserter(list), "{}?{}", index == 0 ? "" : ",", index + 3);
  }
  return list;
}

}  // namespace quillon::db

#pragma once
// The positional parameters of an id list whose statement binds two values of its own first (?1 and
// ?2): "?3,?4,…", one per id. The SQL text depends only on how many ids there are, never on them.

#include <cstddef>
#include <string>

namespace quillon::db {

std::string id_placeholders(std::size_t count);

}  // namespace quillon::db

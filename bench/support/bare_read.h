#pragma once
// The baseline of a read through the bare SQLite API: prepare, bind, step to the end and take every
// column as its stored type (texts copied out), as a store's reader must at least do.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillon::bench {

using BareParam = std::variant<std::int64_t, std::string>;

// The number of rows `sql` gives with `params` bound to ?1, ?2, …
std::size_t bare_read(sqlite3* bare, std::string_view sql, const std::vector<BareParam>& params = {});

}  // namespace quillon::bench

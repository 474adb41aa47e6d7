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

// The integers of the first column of the rows `sql` gives: the keys of rows that a baseline reads
// by their keys.
std::vector<std::int64_t> bare_keys(sqlite3* bare, std::string_view sql, const std::vector<BareParam>& params = {});

// The rows of `sql`, prepared once, with each key in turn bound to ?1, read as bare_read does and in
// one read transaction: what reading rows one knows the keys of costs at the least. Returns the
// number of rows.
std::size_t bare_read_each(sqlite3* bare, std::string_view sql, const std::vector<std::int64_t>& keys);

}  // namespace quillon::bench

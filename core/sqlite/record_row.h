#pragma once
// The row mapper of a record declared with a JSON field table: column i is read into field i, by
// the column reading rules of row.h. A field that is a std::optional takes NULL as none. The
// columns of a query must therefore be the record's fields in declaration order.
//
//   auto rows = connection.query_rows("SELECT metric, title FROM ...", {}, sqlite::read_record<HelpRow>);

#include <concepts>
#include <expected>
#include <utility>

#include "core/json/record_table.h"
#include "core/sqlite/error.h"
#include "core/sqlite/row.h"

namespace quillon::sqlite {

// Whether the row has one column per field of `table`; the error names both counts.
std::expected<void, Error> check_column_count(const Row& row, const json::RecordTable& table);

// Reads the row into the record at `record`, whose fields `table` describes.
std::expected<void, Error> read_fields(const Row& row, const json::RecordTable& table, void* record);

template <class T>
  requires requires { { T::json_table() } -> std::same_as<const json::RecordTable&>; }
inline constexpr auto read_record = [](const Row& row) -> std::expected<T, Error> {
  T record{};
  if (auto read = read_fields(row, T::json_table(), &record); !read) return std::unexpected(std::move(read.error()));
  return record;
};

}  // namespace quillon::sqlite

#pragma once
// A row record's field table read as the columns of its table: the field keys are the column
// names, in column order, for the statements' texts, and the row's values are the statements'
// parameters ?1, ?2, ... in the same order. Used by the compliance upserts and lists.

#include <expected>
#include <string>
#include <vector>

#include "core/json/record_table.h"
#include "core/sqlite/error.h"
#include "core/sqlite/param.h"

namespace quillon::db {

// "a, b, c": the columns in field order.
std::string column_names(const json::RecordTable& table);

// "?1, ?2, ...": one placeholder per field.
std::string column_placeholders(const json::RecordTable& table);

// The row's values in field order: none as NULL, a flag as 1 or 0. They point into `record`, which
// must outlive them. A field of a type that no column holds (a list, a nested record) fails.
std::expected<std::vector<sqlite::Param>, sqlite::Error> column_values(const json::RecordTable& table,
                                                                       const void* record);

template <class Row>
std::expected<std::vector<sqlite::Param>, sqlite::Error> column_values(const Row& row) {
  return column_values(Row::json_table(), &row);
}

}  // namespace quillon::db

#pragma once
// A record's fields as the positional parameters of its table's statements, and the column lists
// of those statements, both taken from the record's field table so that a table of 35 or 50
// columns is written once. Texts are bound as texts, integers and booleans as integers (1 or 0),
// reals as reals (SQLite binds a NaN as NULL), an empty optional as NULL. The parameters point into
// the record: it must outlive them.

#include <string>
#include <vector>

#include "core/json/record_table.h"
#include "core/sqlite/param.h"

namespace quillon::sqlite {

// One field's value; a field of another kind (a list, a nested record) is bound as NULL.
Param field_param(const json::Field& field, const void* record);

// Every field in table order.
std::vector<Param> record_params(const json::RecordTable& table, const void* record);

template <class Record>
std::vector<Param> record_params(const Record& record) {
  return record_params(Record::json_table(), &record);
}

// "a, b, c": the keys of the table's first `count` fields (all when `count` is larger).
std::string column_list(const json::RecordTable& table, std::size_t count = static_cast<std::size_t>(-1));

// "?1, ?2, ..., ?count".
std::string numbered_placeholders(std::size_t count);

// "a = excluded.a, b = excluded.b": the assignments of an upsert's update.
std::string excluded_assignments(const std::vector<std::string_view>& columns);

}  // namespace quillon::sqlite

/*
 * Prepares one INSERT and runs it for each row, keeping the first error from preparing, binding or
 * running until finish() is asked.
 */
#include "bench/support/table_insert.h"

#include <algorithm>

#include <fmt/format.h>

namespace quillon::bench {

TableInsert::TableInsert(sqlite::Connection& connection, std::string_view table, const json::RecordTable& fields,
                         std::size_t count) {
  // The default count is the largest size_t, so the minimum then takes every field.
  columns_ = std::min(count, fields.fields().size());
  prepare(connection, table, sqlite::column_list(fields, columns_));
}

TableInsert::TableInsert(sqlite::Connection& connection, std::string_view table, std::string_view columns) {
  // Columns are counted by commas: "a, b, c" has two, so three placeholders.
  columns_ = static_cast<std::size_t>(std::ranges::count(columns, ',')) + 1;
  prepare(connection, table, columns);
}

void TableInsert::prepare(sqlite::Connection& connection, std::string_view table, std::string_view columns) {
  auto prepared = connection.prepare(
      fmt::format("INSERT INTO {} ({}) VALUES ({})", table, columns, sqlite::numbered_placeholders(columns_)));
  if (!prepared) {
    error_ = prepared.error();
    return;
  }
  statement_.emplace(std::move(*prepared));
}

void TableInsert::add(sqlite::Params params) {
  // Also guards the dereference below: a failed prepare leaves statement_ empty but error_ set.
  if (error_) return;
  if (auto bound = statement_->bind(params); !bound) {
    error_ = bound.error();
    return;
  }
  if (auto ran = statement_->run(); !ran) {
    error_ = ran.error();
    return;
  }
  ++rows_;
}

std::expected<void, sqlite::Error> TableInsert::finish() const {
  if (error_) return std::unexpected(*error_);
  return {};
}

}  // namespace quillon::bench

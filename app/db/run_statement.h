#pragma once
// Statements run for their effect: one alone, where the store does not report how many rows it
// changed, or one prepared once and run per item of a list.

#include <expected>
#include <span>
#include <string_view>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "core/sqlite/param.h"

namespace quillon::db {

inline std::expected<void, sqlite::Error> run_statement(sqlite::Connection& connection, std::string_view sql,
                                                        sqlite::Params params = {}) {
  auto changed = connection.execute(sql, params);
  if (!changed) return std::unexpected(changed.error());
  return {};
}

// Prepares `sql` once and runs it for each item in order with the parameters `params_of(item)`
// gives (an array of sqlite::Param). The first failing item stops the loop with its error; the
// items before it stay written.
template <class Item, class ParamsOf>
std::expected<void, sqlite::Error> run_for_each(sqlite::Connection& connection, std::string_view sql,
                                                       std::span<const Item> items, ParamsOf params_of) {
  if (items.empty()) return {};
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  for (const Item& item : items) {
    const auto params = params_of(item);
    if (auto bound = statement->bind(std::span<const sqlite::Param>(params)); !bound) {
      return std::unexpected(bound.error());
    }
    if (auto ran = statement->run(); !ran) return std::unexpected(ran.error());
  }
  return {};
}

}  // namespace quillon::db

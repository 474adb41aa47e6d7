#pragma once
// The save and delete that every ledger record shares, each one statement under the Database lock:
// with an id, the update of that row, which answers the id whatever number of rows it changed (an
// id no row has changes nothing); without one, the insert, which answers the new row's id. A
// delete of an id no row has is no error. Failures are the database's own.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "app/db/database.h"
#include "core/sqlite/error.h"
#include "core/sqlite/param.h"

namespace quillon::ledger {

struct SaveStatements {
  std::string_view update;  // the updated values as ?1..?n, then the id as ?n+1
  std::string_view insert;  // every value as ?1..?m
  std::size_t updated;      // n: how many of the leading values the update writes
};

std::expected<std::int64_t, sqlite::Error> save_row(db::Database& database, std::optional<std::int64_t> id,
                                                    const SaveStatements& statements,
                                                    std::span<const sqlite::Param> values);

// `sql` deletes the row whose id is ?1.
std::expected<void, sqlite::Error> delete_row(db::Database& database, std::string_view sql, std::int64_t id);

}  // namespace quillon::ledger

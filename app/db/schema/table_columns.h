#pragma once
// Questions about the shape of the open file, for the schema steps and stores that must work on a
// vault whose migrations have not all run yet: whether a table exists, whether it has a column. Each
// reads only the schema, on the connection its caller holds.

#include <expected>
#include <string_view>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::db::schema {

// Whether `table` has `column`; an older file may lack columns that later code names. A failed
// look-up counts as absent.
bool has_column(sqlite::Connection& connection, std::string_view table, std::string_view column);

// Whether `table` exists; the vault's own tables come with its migrations, which may not have run on
// the file yet (nor ever on the in-memory placeholder).
std::expected<bool, sqlite::Error> has_table(sqlite::Connection& connection, std::string_view table);

}  // namespace quillon::db::schema

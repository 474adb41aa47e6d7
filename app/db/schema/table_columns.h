#pragma once

#include <string_view>

#include "core/sqlite/connection.h"

namespace quillon::db::schema {

// Whether `table` has `column`; an older file may lack columns that later code names. A failed
// look-up counts as absent.
bool has_column(sqlite::Connection& connection, std::string_view table, std::string_view column);

// Whether `table` exists; the vault's own tables come with its migrations, which may not have run on
// the file yet. A failed look-up counts as absent.
bool has_table(sqlite::Connection& connection, std::string_view table);

}  // namespace quillon::db::schema

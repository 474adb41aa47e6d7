#pragma once

#include <string_view>

#include "core/sqlite/connection.h"

namespace quillon::db::schema {

// Whether `table` has `column`; an older file may lack columns that later code names. A failed
// look-up counts as absent.
bool has_column(sqlite::Connection& connection, std::string_view table, std::string_view column);

}  // namespace quillon::db::schema

#pragma once
// Brings whatever file the database was opened on (new, written by an earlier release, or
// complete) to the base schema and writes the seeds. Repeatable: it creates only what is missing
// and seeds only empty tables or missing keys. It never touches the schema version or `_meta`,
// which belong to the vault's migrations.

#include <expected>

#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::db {

std::expected<void, sqlite::Error> init_schema(Database& database);

// The same on a connection of the caller's, which nothing else uses meanwhile.
std::expected<void, sqlite::Error> set_up_schema(sqlite::Connection& connection);

}  // namespace quillon::db

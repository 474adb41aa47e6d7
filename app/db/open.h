#pragma once
// The openers of the vault's database. open_database and open_in_memory_database run the schema
// set-up before they hand the handle out; open_connection does not, for the snapshot restore and
// the archive import, which put the connection they reopen into the shared Database themselves.

#include <expected>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::db {

inline constexpr std::string_view file_pragmas =
    "PRAGMA journal_mode = WAL;PRAGMA foreign_keys = ON;PRAGMA busy_timeout = 5000;";
inline constexpr std::string_view memory_pragmas = "PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 5000;";

// Opens `name` (a path's text or ":memory:") with the standard flags and busy timeout, then runs
// `pragmas` as one batch (nothing when empty). A failure closes the connection.
std::expected<sqlite::Connection, sqlite::Error> open_connection(const std::string& name, std::string_view pragmas);

// A path as the text SQLite takes; refused, before any file is touched, when it is not valid UTF-8
// or holds a NUL character.
std::expected<std::string, sqlite::Error> path_text(const std::filesystem::path& path);

// The file the shared connection has open, as SQLite names it (empty for a database in memory): for
// the work that opens a connection of its own to it.
std::expected<std::string, sqlite::Error> database_file(Database& database);

// The vault's file (created when missing) in WAL mode, set up and seeded.
std::expected<std::unique_ptr<Database>, sqlite::Error> open_database(const std::filesystem::path& path);

// The recovery placeholder: every table and seed, lost when its connection goes.
std::expected<std::unique_ptr<Database>, sqlite::Error> open_in_memory_database();

}  // namespace quillon::db

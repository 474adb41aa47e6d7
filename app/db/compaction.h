#pragma once
// Giving a vault's file back what emptied tables freed, and its write-ahead log with it, after the
// clearings: VACUUM runs on a connection of its own to the same file, so that the application's
// reads go on meanwhile on the shared connection (they see the file as it was, the same rows), then
// on it a checkpoint that copies the log back into the file and truncates it once the reads begun
// before have ended; only when a read held it past the busy timeout is the checkpoint done again
// under the Database lock. The application's writes wait for the VACUUM meanwhile (their busy
// timeout). A database held in memory is vacuumed on its own connection, under the lock.
//
// The caller holds no transaction and not the Database lock.

#include <expected>

#include "app/db/database.h"
#include "core/sqlite/error.h"

namespace quillon::db {

std::expected<void, sqlite::Error> compact_database(Database& database);

}  // namespace quillon::db

#include "app/db/compaction.h"

#include <cstdint>
#include <string>

#include "app/db/open.h"

namespace quillon::db {

std::expected<void, sqlite::Error> compact_database(Database& database) {
  auto file = database_file(database);
  if (!file) return std::unexpected(std::move(file.error()));
  if (file->empty()) {
    return database.with_connection([](sqlite::Connection& connection) { return connection.execute_batch("VACUUM"); });
  }
  {
    auto own = open_connection(*file, file_pragmas);
    if (!own) return std::unexpected(std::move(own.error()));
    if (auto vacuumed = own->execute_batch("VACUUM"); !vacuumed) return vacuumed;
    // New reads go on while the checkpoint waits for those begun before the VACUUM to end.
    auto truncated = own->query_one("PRAGMA wal_checkpoint(TRUNCATE)", {}, sqlite::first_column<std::int64_t>);
    if (!truncated) return std::unexpected(std::move(truncated.error()));
    if (*truncated == 0) return {};
  }
  // A read held the log past the busy timeout: the checkpoint again, with no read of the
  // application's under way.
  return database.with_connection(
      [](sqlite::Connection& connection) { return connection.execute_batch("PRAGMA wal_checkpoint(TRUNCATE)"); });
}

}  // namespace quillon::db

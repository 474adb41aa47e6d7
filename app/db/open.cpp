#include "app/db/open.h"

#include "app/db/schema/init_schema.h"
#include "core/sqlite/folded_contains.h"
#include "core/text/utf8.h"

#include <chrono>

namespace quillon::db {

namespace {

// How long SQLite retries when another connection holds the file's lock; the marketplace clearing
// opens such a second connection.
constexpr std::chrono::milliseconds busy_timeout{5000};

std::expected<std::unique_ptr<Database>, sqlite::Error> open_set_up(const std::string& name,
                                                                     std::string_view pragmas) {
  auto connection = open_connection(name, pragmas);
  if (!connection) return std::unexpected(connection.error());
  auto database = std::make_unique<Database>(std::move(*connection));
  // On failure the database and its connection close here; what the set-up completed stays.
  if (auto set_up = init_schema(*database); !set_up) return std::unexpected(set_up.error());
  return database;
}

}  // namespace

std::expected<sqlite::Connection, sqlite::Error> open_connection(const std::string& name, std::string_view pragmas) {
  auto connection = sqlite::Connection::open(name, sqlite::default_open_flags, busy_timeout);
  if (!connection) return connection;
  if (auto added = sqlite::add_folded_contains(*connection); !added) return std::unexpected(added.error());
  if (!pragmas.empty()) {
    if (auto ran = connection->execute_batch(pragmas); !ran) return std::unexpected(ran.error());
  }
  return connection;
}

std::expected<std::string, sqlite::Error> path_text(const std::filesystem::path& path) {
  // Binding to std::string needs a platform whose native paths are narrow, such as POSIX.
  const std::string& bytes = path.native();
  if (!text::is_valid_utf8(bytes)) {
    return std::unexpected(sqlite::Error{sqlite::ErrorKind::invalid_path, 0, "Invalid path: not valid UTF-8"});
  }
  // NUL is valid UTF-8, so the check above lets it through. SQLite takes a name that ends at the
  // first NUL, so "a", NUL, "b" would open "a".
  if (bytes.find('\0') != std::string::npos) {
    return std::unexpected(sqlite::Error{sqlite::ErrorKind::nul_in_path, 0, "Invalid path: holds a NUL character"});
  }
  return bytes;
}

std::expected<std::string, sqlite::Error> database_file(Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    // SQLite gives no file name for an in-memory database, which is how clear_marketplace_data
    // knows to stay on the shared connection.
    return connection.query_one("SELECT file FROM pragma_database_list WHERE name = 'main'", {},
                                sqlite::first_column<std::string>);
  });
}

std::expected<std::unique_ptr<Database>, sqlite::Error> open_database(const std::filesystem::path& path) {
  auto name = path_text(path);
  if (!name) return std::unexpected(name.error());
  return open_set_up(*name, file_pragmas);
}

std::expected<std::unique_ptr<Database>, sqlite::Error> open_in_memory_database() {
  return open_set_up(":memory:", memory_pragmas);
}

}  // namespace quillon::db

/*
 * Opens and closes one SQLite handle and runs SQL on it, turning failed result codes into Error
 * values. Single statements pass through `prepare` and, with parameters, `prepare_bound`; batches
 * go straight to sqlite3_exec. Errors are read from the handle directly after the failing call,
 * since a later call may replace them.
 */
#include "core/sqlite/connection.h"

#include <sqlite3.h>

#include <utility>

namespace quillon::sqlite {

namespace {

// True when `tail` holds nothing but blanks and semicolons.
bool is_blank_tail(std::string_view tail) {
  // A trailing SQL comment is not blank, so "SELECT 1; -- x" is refused.
  return tail.find_first_not_of(" \t\r\n;") == std::string_view::npos;
}

Error statement_count_error(std::string_view what) {
  return Error{ErrorKind::statement_count, SQLITE_MISUSE, std::string(what)};
}

}  // namespace

std::expected<Connection, Error> Connection::open(const std::string& name, int flags,
                                                  std::chrono::milliseconds busy_timeout) {
  sqlite3* db = nullptr;
  const int code = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (code != SQLITE_OK) {
    // SQLite usually supplies a handle even when the open fails; without one, the text comes from
    // the code alone. The message must be read before the close below.
    Error error = db ? last_error(db) : Error{ErrorKind::sqlite, code, sqlite3_errstr(code)};
    error.message += ": " + name;
    sqlite3_close(db);
    return std::unexpected(std::move(error));
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, static_cast<int>(busy_timeout.count()));
  return Connection(db);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

// sqlite3_close_v2 ignores the null of a moved-from connection, and defers the real close while
// statements are unfinalized.
Connection::~Connection() { sqlite3_close_v2(db_); }

std::expected<void, Error> Connection::execute_batch(std::string_view sql) {
  // sqlite3_exec needs a terminated string, which a view does not promise.
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return std::unexpected(last_error(db_));
  }
  return {};
}

std::expected<std::int64_t, Error> Connection::execute(std::string_view sql, Params params) {
  auto statement = prepare_bound(sql, params);
  if (!statement) return std::unexpected(statement.error());
  if (auto ran = statement->run(); !ran) return std::unexpected(ran.error());
  // Meaningful after INSERT, UPDATE or DELETE; other statements leave the previous count standing.
  return sqlite3_changes64(db_);
}

std::expected<Statement, Error> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* compiled = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &compiled, &tail) != SQLITE_OK) {
    return std::unexpected(last_error(db_));
  }
  Statement statement(compiled);
  // SQLite reports success with a null statement for blank or comment-only text.
  if (!compiled) return std::unexpected(statement_count_error("SQL text holds no statement"));
  if (!is_blank_tail(std::string_view(tail, sql.data() + sql.size()))) {
    return std::unexpected(statement_count_error("SQL text holds more than one statement"));
  }
  return statement;
}

std::expected<Statement, Error> Connection::prepare_bound(std::string_view sql, Params params) {
  auto statement = prepare(sql);
  if (!statement) return statement;
  if (auto bound = statement->bind(params); !bound) return std::unexpected(bound.error());
  return statement;
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

void Connection::count_wal_frames(int& frames) {
  // SQLite's automatic checkpoint is itself a hook of this kind, and a connection has only one, so
  // this call displaces it.
  sqlite3_wal_hook(
      db_,
      [](void* counted, sqlite3*, const char*, int in_log) {
        *static_cast<int*>(counted) = in_log;
        return SQLITE_OK;
      },
      &frames);
}

std::string Connection::file_name() const {
  // The name can be null, from which a std::string must not be built.
  const char* name = sqlite3_db_filename(db_, "main");
  return name ? std::string(name) : std::string();
}

}  // namespace quillon::sqlite

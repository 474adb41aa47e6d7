/*
 * Runs one compiled SQLite statement: parameters are bound, then it is stepped row by row or
 * straight to its end. Binding resets the statement first, so the same one can be run again with
 * other values. Each object owns its handle alone; a move leaves null behind, which finalising
 * accepts. Failures from SQLite are read off the connection that the handle belongs to.
 */
#include "core/sqlite/statement.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <utility>

namespace quillon::sqlite {

Statement::Statement(Statement&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  // Without this check a self-assignment would finalise the handle and then keep the dead pointer.
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

std::expected<void, Error> Statement::bind(Params params) {
  // SQLite refuses to bind to a statement that is in the middle of its rows, so the reset comes
  // first. It leaves old values bound, hence the separate clearing: after a bind that fails
  // halfway, the later parameters are NULL and not left over from the previous run.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  const int needed = sqlite3_bind_parameter_count(statement_);
  const auto given = params.items().size();
  if (given != static_cast<std::size_t>(needed)) {
    return std::unexpected(Error{ErrorKind::parameter_count, 0,
                                 fmt::format("Wrong number of parameters passed to query. Got {}, needed {}",
                                             given, needed)});
  }
  // SQLite numbers parameters from 1, not 0.
  int position = 1;
  for (const Param& param : params.items()) {
    if (auto bound = bind_one(position++, param); !bound) return bound;
  }
  return {};
}

std::expected<void, Error> Statement::bind_one(int position, const Param& param) {
  const int code = std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return sqlite3_bind_null(statement_, position);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return sqlite3_bind_int64(statement_, position, value);
        } else if constexpr (std::is_same_v<T, double>) {
          return sqlite3_bind_double(statement_, position, value);
        } else if constexpr (std::is_same_v<T, Blob>) {
          // As with a text, a null pointer would bind NULL, but an empty blob is still a blob.
          const char* bytes = value.bytes.data() ? value.bytes.data() : "";
          // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's bytes need not
          // outlive the bind.
          return sqlite3_bind_blob64(statement_, position, bytes, value.bytes.size(), SQLITE_TRANSIENT);
        } else {
          // A null pointer would bind NULL, but an empty text is still a text.
          const char* bytes = value.data() ? value.data() : "";
          return sqlite3_bind_text64(statement_, position, bytes, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
      },
      param.value());
  if (code != SQLITE_OK) return std::unexpected(last_error(sqlite3_db_handle(statement_)));
  return {};
}

std::expected<bool, Error> Statement::step() {
  switch (sqlite3_step(statement_)) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE: return false;
    default: return std::unexpected(last_error(sqlite3_db_handle(statement_)));
  }
}

std::expected<void, Error> Statement::run() {
  for (;;) {
    auto stepped = step();
    // An error ends the loop at once; rows stepped over before it have already had their effect.
    if (!stepped) return std::unexpected(stepped.error());
    if (!*stepped) return {};
  }
}

}  // namespace quillon::sqlite

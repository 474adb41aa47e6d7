#pragma once
// An owning SQLite connection and the operations the storage code runs on it. It has no lock of its
// own (it is opened without SQLite's mutex): whoever uses it must hold the lock that guards it.

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/sqlite/error.h"
#include "core/sqlite/param.h"
#include "core/sqlite/row.h"
#include "core/sqlite/statement.h"

struct sqlite3;

namespace quillon::sqlite {

class NotingFunction;
class RowChangesWatch;

// Read-write, create, URI file names, no internal mutex.
inline constexpr int default_open_flags = 0x8046;

// A row mapper: `std::expected<T, Error>(const Row&)`.
template <class Mapper>
using MappedType = typename std::invoke_result_t<Mapper&, const Row&>::value_type;

class Connection {
 public:
  // Opens `name` (a path or ":memory:") with `flags`, switches on extended result codes and sets the
  // busy timeout. A refused open fails with SQLite's message, ": " and `name`, and leaves no handle.
  static std::expected<Connection, Error> open(const std::string& name, int flags,
                                               std::chrono::milliseconds busy_timeout);

  Connection(Connection&& other) noexcept;
  // Closes the connection held before.
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs every statement of `sql` in order, without an enclosing transaction, ignoring their rows.
  // The first failure stops the batch; the statements before it stay applied.
  std::expected<void, Error> execute_batch(std::string_view sql);

  // Runs one statement with positional parameters; returns the number of rows it changed.
  std::expected<std::int64_t, Error> execute(std::string_view sql, Params params = {});

  // Compiles one statement (exactly one: a text holding more is refused).
  std::expected<Statement, Error> prepare(std::string_view sql);

  // The first row mapped, or the error of kind no_rows ("Query returned no rows").
  template <class Mapper>
  std::expected<MappedType<Mapper>, Error> query_one(std::string_view sql, Params params, Mapper&& mapper);

  // Every row mapped, in order; the first row that does not map fails the whole query.
  template <class Mapper>
  std::expected<std::vector<MappedType<Mapper>>, Error> query_rows(std::string_view sql, Params params,
                                                                    Mapper&& mapper);

  // Every row mapped and handed to `visit` in order, none kept (a row's texts read as views live
  // only during its visit); the first row that does not map ends the query with its error.
  template <class Mapper, class Visit>
  std::expected<void, Error> visit_rows(std::string_view sql, Params params, Mapper&& mapper, Visit&& visit);

  std::int64_t last_insert_rowid() const;

  // The path of the main database's file as SQLite opened it; "" for an in-memory database.
  std::string file_name() const;

  // From now until the automatic checkpoint is set again ("PRAGMA wal_autocheckpoint = N"), a
  // commit does not checkpoint the write-ahead log; it stores in `frames` the number of frames the
  // log then holds, for a caller that checkpoints the log itself. `frames` must outlive that.
  void count_wal_frames(int& frames);

 private:
  friend class NotingFunction;
  friend class RowChangesWatch;
  friend std::expected<void, Error> add_folded_contains(Connection& connection);

  explicit Connection(sqlite3* db) : db_(db) {}
  std::expected<Statement, Error> prepare_bound(std::string_view sql, Params params);

  sqlite3* db_;
};

template <class Mapper>
std::expected<MappedType<Mapper>, Error> Connection::query_one(std::string_view sql, Params params,
                                                               Mapper&& mapper) {
  auto statement = prepare_bound(sql, params);
  if (!statement) return std::unexpected(statement.error());
  auto stepped = statement->step();
  if (!stepped) return std::unexpected(stepped.error());
  if (!*stepped) return std::unexpected(no_rows_error());
  return mapper(statement->row());
}

template <class Mapper>
std::expected<std::vector<MappedType<Mapper>>, Error> Connection::query_rows(std::string_view sql, Params params,
                                                                              Mapper&& mapper) {
  std::vector<MappedType<Mapper>> rows;
  auto visited = visit_rows(sql, params, mapper, [&](MappedType<Mapper>& row) { rows.push_back(std::move(row)); });
  if (!visited) return std::unexpected(std::move(visited.error()));
  return rows;
}

template <class Mapper, class Visit>
std::expected<void, Error> Connection::visit_rows(std::string_view sql, Params params, Mapper&& mapper, Visit&& visit) {
  auto statement = prepare_bound(sql, params);
  if (!statement) return std::unexpected(statement.error());
  for (;;) {
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (!*stepped) return {};
    auto mapped = mapper(statement->row());
    if (!mapped) return std::unexpected(std::move(mapped.error()));
    visit(*mapped);
  }
}

}  // namespace quillon::sqlite

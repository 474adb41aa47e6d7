#pragma once
// The rows that the statements of a connection insert, update and delete in one table of the main
// database, with their columns as they were and as they become (SQLite's pre-update hook), for as
// long as a watch lives. A connection holds one watch at a time; a second is refused until the
// first ends.
//
// A row is told of just before its change is made, so a statement that fails after it has still
// told of it: the watcher counts what a statement told only once the statement succeeded. The visit
// runs inside the statement's step and must not use the connection.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "core/sqlite/row.h"
#include "core/sqlite/value_view.h"

struct sqlite3;

namespace quillon::sqlite {

class RowChange {
 public:
  enum class Kind { insert, update, remove };

  RowChange(sqlite3* db, Kind kind) : db_(db), kind_(kind) {}

  Kind kind() const { return kind_; }
  // A column by its position in the table: as it was (update, remove), as it becomes (insert,
  // update); a null value where the change has no such side.
  ValueView before(int column) const;
  ValueView after(int column) const;

 private:
  sqlite3* db_;
  Kind kind_;
};

class RowChangesWatch {
 public:
  using Visit = std::function<void(const RowChange&)>;

  static std::expected<RowChangesWatch, Error> begin(Connection& connection, std::string_view table, Visit visit);

  RowChangesWatch(RowChangesWatch&& other) noexcept = default;
  RowChangesWatch& operator=(RowChangesWatch&&) = delete;
  RowChangesWatch(const RowChangesWatch&) = delete;
  RowChangesWatch& operator=(const RowChangesWatch&) = delete;
  // Stops the watch.
  ~RowChangesWatch();

 private:
  struct State {
    sqlite3* db = nullptr;
    std::string table;
    Visit visit;
  };

  explicit RowChangesWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
  static void on_change(void* state, sqlite3* db, int operation, const char* database, const char* table, long long,
                        long long);

  std::unique_ptr<State> state_;  // where the hook points; null once moved from
};

}  // namespace quillon::sqlite

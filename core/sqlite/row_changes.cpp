// The declarations of the pre-update hook come with this switch; the system's SQLite is built with
// the hook (its session extension needs it).
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "core/sqlite/row_changes.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace quillon::sqlite {

// An insert has no earlier row, so it gets the null view without asking SQLite. A failed lookup,
// such as a column out of range, gives the same view, so the caller can't tell it from a stored
// NULL.
ValueView RowChange::before(int column) const {
  sqlite3_value* value = nullptr;
  if (kind_ == Kind::insert || sqlite3_preupdate_old(db_, column, &value) != SQLITE_OK) return {};
  return view_of(value);
}

ValueView RowChange::after(int column) const {
  sqlite3_value* value = nullptr;
  if (kind_ == Kind::remove || sqlite3_preupdate_new(db_, column, &value) != SQLITE_OK) return {};
  return view_of(value);
}

void RowChangesWatch::on_change(void* state, sqlite3* db, int operation, const char* database, const char* table,
                                long long, long long) {
  const auto& watched = *static_cast<const State*>(state);
  // The hook reports changes for the whole connection, so a table of the same name in another
  // attached database is dropped here. The name is compared byte for byte, case included.
  if (std::strcmp(database, "main") != 0 || watched.table != table) return;
  const RowChange::Kind kind = operation == SQLITE_INSERT   ? RowChange::Kind::insert
                               : operation == SQLITE_DELETE ? RowChange::Kind::remove
                                                            : RowChange::Kind::update;
  watched.visit(RowChange(db, kind));
}

std::expected<RowChangesWatch, Error> RowChangesWatch::begin(Connection& connection, std::string_view table,
                                                             Visit visit) {
  auto state = std::make_unique<State>(State{connection.db_, std::string(table), std::move(visit)});
  // The hook keeps this raw pointer. The state lives on the heap, so its address stays the same
  // when the watch is moved.
  void* before = sqlite3_preupdate_hook(connection.db_, &RowChangesWatch::on_change, state.get());
  if (before) {
    // Registering has already displaced the earlier watch, so its pointer goes back before the new
    // state is freed on return.
    sqlite3_preupdate_hook(connection.db_, &RowChangesWatch::on_change, before);
    return std::unexpected(Error{ErrorKind::sqlite, SQLITE_MISUSE, "the connection's row changes are watched already"});
  }
  return RowChangesWatch(std::move(state));
}

RowChangesWatch::~RowChangesWatch() {
  if (state_) sqlite3_preupdate_hook(state_->db, nullptr, nullptr);
}

}  // namespace quillon::sqlite

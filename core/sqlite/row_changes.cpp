// The declarations of the pre-update hook come with this switch; the system's SQLite is built with
// the hook (its session extension needs it).
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "core/sqlite/row_changes.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace quillon::sqlite {
namespace {

ChangedValue value_of(sqlite3_value* value) {
  ChangedValue changed;
  if (!value) return changed;
  const int type = sqlite3_value_type(value);
  switch (type) {
    case SQLITE_INTEGER:
      changed.storage = StorageClass::integer;
      changed.integer = sqlite3_value_int64(value);
      break;
    case SQLITE_FLOAT:
      changed.storage = StorageClass::real;
      changed.real = sqlite3_value_double(value);
      break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
      // A text's bytes as stored (the vault is UTF-8): asked as text, SQLite would first copy
      // them to end them with a nul.
      changed.storage = type == SQLITE_TEXT ? StorageClass::text : StorageClass::blob;
      changed.bytes = {static_cast<const char*>(sqlite3_value_blob(value)),
                       static_cast<std::size_t>(sqlite3_value_bytes(value))};
      break;
    default: break;
  }
  return changed;
}

}  // namespace

std::optional<double> ChangedValue::number() const {
  if (storage == StorageClass::real) return real;
  if (storage == StorageClass::integer) return static_cast<double>(integer);
  return std::nullopt;
}

ChangedValue RowChange::before(int column) const {
  sqlite3_value* value = nullptr;
  if (kind_ == Kind::insert || sqlite3_preupdate_old(db_, column, &value) != SQLITE_OK) return {};
  return value_of(value);
}

ChangedValue RowChange::after(int column) const {
  sqlite3_value* value = nullptr;
  if (kind_ == Kind::remove || sqlite3_preupdate_new(db_, column, &value) != SQLITE_OK) return {};
  return value_of(value);
}

void RowChangesWatch::on_change(void* state, sqlite3* db, int operation, const char* database, const char* table,
                                long long, long long) {
  const auto& watched = *static_cast<const State*>(state);
  if (std::strcmp(database, "main") != 0 || watched.table != table) return;
  const RowChange::Kind kind = operation == SQLITE_INSERT   ? RowChange::Kind::insert
                               : operation == SQLITE_DELETE ? RowChange::Kind::remove
                                                            : RowChange::Kind::update;
  watched.visit(RowChange(db, kind));
}

std::expected<RowChangesWatch, Error> RowChangesWatch::begin(Connection& connection, std::string_view table,
                                                             Visit visit) {
  auto state = std::make_unique<State>(State{connection.db_, std::string(table), std::move(visit)});
  void* before = sqlite3_preupdate_hook(connection.db_, &RowChangesWatch::on_change, state.get());
  if (before) {
    sqlite3_preupdate_hook(connection.db_, &RowChangesWatch::on_change, before);
    return std::unexpected(Error{ErrorKind::sqlite, SQLITE_MISUSE, "the connection's row changes are watched already"});
  }
  return RowChangesWatch(std::move(state));
}

RowChangesWatch::~RowChangesWatch() {
  if (state_) sqlite3_preupdate_hook(state_->db, nullptr, nullptr);
}

}  // namespace quillon::sqlite

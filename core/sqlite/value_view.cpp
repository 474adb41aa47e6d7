#include "core/sqlite/value_view.h"

#include <sqlite3.h>

namespace quillon::sqlite {

std::optional<double> ValueView::number() const {
  if (storage == StorageClass::real) return real;
  if (storage == StorageClass::integer) return static_cast<double>(integer);
  return std::nullopt;
}

ValueView view_of(sqlite3_value* value) {
  ValueView view;
  if (!value) return view;
  const int type = sqlite3_value_type(value);
  switch (type) {
    case SQLITE_INTEGER:
      view.storage = StorageClass::integer;
      view.integer = sqlite3_value_int64(value);
      break;
    case SQLITE_FLOAT:
      view.storage = StorageClass::real;
      view.real = sqlite3_value_double(value);
      break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
      // A text's bytes as stored (the vault is UTF-8): asked as text, SQLite would first copy
      // them to end them with a nul.
      view.storage = type == SQLITE_TEXT ? StorageClass::text : StorageClass::blob;
      view.bytes = {static_cast<const char*>(sqlite3_value_blob(value)),
                    static_cast<std::size_t>(sqlite3_value_bytes(value))};
      break;
    default: break;
  }
  return view;
}

}  // namespace quillon::sqlite

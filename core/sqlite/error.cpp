/*
 * Builds errors from a handle's latest failure, or for a single-row query that found nothing.
 */
#include "core/sqlite/error.h"

#include <sqlite3.h>

namespace quillon::sqlite {

Error last_error(sqlite3* db) {
  return Error{ErrorKind::sqlite, sqlite3_extended_errcode(db), sqlite3_errmsg(db)};
}

Error no_rows_error() { return Error{ErrorKind::no_rows, 0, "Query returned no rows"}; }

}  // namespace quillon::sqlite

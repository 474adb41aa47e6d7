#pragma once
// Indexes that only speed reads up, created at every open where missing; one on a table of the
// vault's migrations waits until the table is there. Indexes of earlier versions that no read uses
// any more are dropped at every open where present. Nothing depends on them for its result, so a
// failure is reported on standard error with a "[db] " line and the open goes on (the reads, or
// the writes, are then only slower).

#include "core/sqlite/connection.h"

namespace quillon::db::schema {

void add_read_indexes(sqlite::Connection& connection);

}  // namespace quillon::db::schema

#pragma once
// The two process-wide locks of the snapshot code.
//
// The index mutex guards every load → change → save of `snapshots/index.json`, so that overlapping
// creation, verification, deletion and retention lose no entry. It is not re-entrant: code that
// holds it calls only the forms that do not take it again.
//
// The database-file guard orders the replacing of `data/primary.db` against everything else that
// opens that file by name: restore (and import) hold it exclusively while they move files; the
// status, verification (and export) hold it shared. On Linux an open connection does not stop a
// rename or delete, so without it a status connection could go on writing into the moved-aside file.

#include <mutex>
#include <shared_mutex>

namespace quillon::vault {

std::mutex& snapshot_index_mutex();

std::shared_mutex& database_file_guard();

}  // namespace quillon::vault

/*
 * Both locks are function-local statics, constructed thread-safely on first use and shared by
 * every caller.
 */
#include "vault/snapshots/snapshot_locks.h"

namespace quillon::vault {

std::mutex& snapshot_index_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_mutex& database_file_guard() {
  static std::shared_mutex guard;
  return guard;
}

}  // namespace quillon::vault

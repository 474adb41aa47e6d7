/*
 * Runs passive checkpoints on the caller's thread or on a worker that sleeps until asked. An ask
 * sets a flag and wakes the worker, which clears the flag and does the file work with the mutex
 * released, so callers do not wait for a checkpoint. The first failure is kept and ends the
 * worker.
 */
#include "app/db/wal_checkpoint.h"

#include <chrono>
#include <shared_mutex>
#include <utility>

#include <sqlite3.h>

#include "core/sqlite/connection.h"
#include "vault/snapshots/snapshot_locks.h"

namespace quillon::db {

std::expected<void, sqlite::Error> checkpoint_wal_passively(const std::string& database_file) {
  std::shared_lock file_guard(vault::database_file_guard());
  constexpr int existing_file = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  // Without the create flag a missing file is an error and is not created.
  auto connection = sqlite::Connection::open(database_file, existing_file, std::chrono::milliseconds(0));
  if (!connection) return std::unexpected(std::move(connection.error()));
  return connection->execute_batch("PRAGMA wal_checkpoint(PASSIVE)");
}

// thread_ is declared last, so the mutex, flags and failure_ exist before serve starts.
WalCheckpointer::WalCheckpointer(std::string database_file)
    : database_file_(std::move(database_file)), thread_([this] { serve(); }) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WalCheckpointer::ask() {
  {
    std::lock_guard lock(mutex_);
    asked_ = true;
  }
  changed_.notify_all();
}

std::optional<sqlite::Error> WalCheckpointer::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void WalCheckpointer::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return asked_ || stopping_; });
    // A pending ask is served even when stopping, unless an earlier checkpoint failed.
    if (!asked_ || failure_) return;
    // Cleared before the checkpoint, so an ask made while it runs brings another.
    asked_ = false;
    lock.unlock();
    auto done = checkpoint_wal_passively(database_file_);
    lock.lock();
    if (!done) failure_ = std::move(done.error());
  }
}

}  // namespace quillon::db

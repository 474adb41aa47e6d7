#pragma once
// Passive checkpoints of the vault database's write-ahead log, run on a short-lived connection of
// their own, so that they need no Database lock. Work that writes in many steps (the profit
// recompute) turns the automatic checkpoint off for its steps, since it copies the log into the
// file inside a step's commit while others wait for the lock, and asks for checkpoints here
// instead, which run on a thread of their own while the steps go on. Passive: a checkpoint copies
// what no reader still needs and waits for no one; what it leaves, a later one copies.
//
// Each checkpoint opens the existing file only, under the shared database-file guard, so that a
// restore or an import, which hold it exclusively while they move the file, never find it open.

#include <condition_variable>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/sqlite/error.h"

namespace quillon::db {

// One checkpoint on the caller's thread; fails with the database error of the open or of the
// checkpoint.
std::expected<void, sqlite::Error> checkpoint_wal_passively(const std::string& database_file);

class WalCheckpointer {
 public:
  explicit WalCheckpointer(std::string database_file);
  // Waits for the checkpoint asked for last, then ends its thread.
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // A checkpoint soon: at once, or after the one that runs; asks meanwhile are one.
  void ask();
  // The error of the first checkpoint that failed; none asked after it runs.
  std::optional<sqlite::Error> failure() const;

 private:
  void serve();

  const std::string database_file_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;     // under mutex_
  bool stopping_ = false;  // under mutex_
  std::optional<sqlite::Error> failure_;  // under mutex_
  std::thread thread_;
};

}  // namespace quillon::db

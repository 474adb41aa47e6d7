#pragma once
// The one handle on the vault's database: a single connection behind one lock. Every storage
// operation takes the lock for its own run through with_connection() and never calls another
// locking operation while it holds it (the lock is not re-entrant: a second lock from the holding
// thread fails at once with kind lock_reentered rather than waiting for itself). A holder that leaves
// by an exception poisons the lock: every later operation then fails with "db mutex poisoned".
// The lock is handed on in the order it was asked for: work that takes it step by step (the profit
// recompute) lets every operation that asked during one step run before its next step, instead of
// taking it back at once while they sleep.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <expected>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::db {

// What a holder's work returns: a value or the database error, so that a refused lock can answer too.
template <class Result>
concept DatabaseResult = std::is_same_v<Result, std::expected<typename Result::value_type, sqlite::Error>>;

class Database {
 public:
  explicit Database(sqlite::Connection connection) : connection_(std::move(connection)) {}
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs `work(connection)` under the lock and returns what it returns (a std::expected whose error
  // is sqlite::Error). Statements that `work` prepares must be finalised before it returns.
  template <class Work>
    requires DatabaseResult<std::invoke_result_t<Work&, sqlite::Connection&>>
  std::invoke_result_t<Work&, sqlite::Connection&> with_connection(Work&& work);

  // Puts `replacement` in place of the connection, under the lock; the old one is closed.
  std::expected<void, sqlite::Error> replace_connection(sqlite::Connection replacement);

  // What tells two moments apart between which the vault's rows may have changed: the connections
  // put in place so far, the rows the connection's statements have inserted, updated or deleted, and
  // the schema's version.
  // Equal stamps of one Database mean that nothing was written in between (the vault's lock keeps
  // every other process out). Takes the lock.
  struct ChangeStamp {
    std::uint64_t connection = 0;
    std::int64_t changes = 0;
    std::int64_t schema = 0;  // a table, index or trigger made or dropped changes it too
    bool operator==(const ChangeStamp&) const = default;
  };
  std::expected<ChangeStamp, sqlite::Error> change_stamp();

 private:
  // Holds the lock for one run; marks the lock poisoned when an exception leaves while it is held.
  class Hold {
   public:
    explicit Hold(Database& database);
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();

   private:
    Database& database_;
    int exceptions_at_start_;
  };

  // Takes the lock in turn unless it is poisoned or this thread already holds it.
  std::expected<void, sqlite::Error> acquire();
  // Hands the lock to the next in turn.
  void release();

  // A ticket lock: each caller draws the next ticket and holds the lock while its ticket is served.
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ticket_ = 0;  // under mutex_
  std::uint64_t serving_ = 0;      // under mutex_
  std::atomic<std::thread::id> holder_{};
  bool poisoned_ = false;          // written by the holder only
  std::uint64_t connections_replaced_ = 0;  // written by the holder only
  sqlite::Connection connection_;
};

template <class Work>
  requires DatabaseResult<std::invoke_result_t<Work&, sqlite::Connection&>>
std::invoke_result_t<Work&, sqlite::Connection&> Database::with_connection(Work&& work) {
  if (auto acquired = acquire(); !acquired) return std::unexpected(acquired.error());
  Hold hold(*this);
  return work(connection_);
}

}  // namespace quillon::db

/*
 * Passes one connection between threads in ticket order. with_connection() calls acquire(), which
 * draws a ticket and waits for it; a Hold then covers the work, and its destructor hands the turn
 * on. The fields other than the two ticket counters and holder_ have no guard but the turn itself,
 * so they are touched only while it is held.
 */
#include "app/db/database.h"

namespace quillon::db {

namespace {

sqlite::Error poisoned_error() { return sqlite::Error{sqlite::ErrorKind::lock_poisoned, 0, "db mutex poisoned"}; }

}  // namespace

std::expected<void, sqlite::Error> Database::acquire() {
  // A second lock from the holding thread would wait for itself for ever; fail at once instead.
  if (holder_.load() == std::this_thread::get_id()) {
    return std::unexpected(
        sqlite::Error{sqlite::ErrorKind::lock_reentered, 0, "db mutex locked again by the thread holding it"});
  }
  {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = next_ticket_++;
    turn_.wait(lock, [&] { return serving_ == ticket; });
  }
  // The turn is already this caller's and no Hold exists yet, so it must be released here or the
  // callers behind would wait for ever.
  if (poisoned_) {
    release();
    return std::unexpected(poisoned_error());
  }
  holder_.store(std::this_thread::get_id());
  return {};
}

void Database::release() {
  {
    std::lock_guard lock(mutex_);
    ++serving_;
  }
  // Each waiter wants its own ticket, so waking just one could wake the wrong one and stall the
  // queue.
  turn_.notify_all();
}

Database::Hold::Hold(Database& database) : database_(database), exceptions_at_start_(std::uncaught_exceptions()) {}

Database::Hold::~Hold() {
  if (std::uncaught_exceptions() > exceptions_at_start_) database_.poisoned_ = true;
  // Cleared before the release: afterwards the next holder may have stored its id, which this
  // would wipe out.
  database_.holder_.store(std::thread::id());
  database_.release();
}

std::expected<void, sqlite::Error> Database::replace_connection(sqlite::Connection replacement) {
  return with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    connection = std::move(replacement);
    // A new connection counts total_changes() from zero, so this counter keeps its stamps distinct
    // from the old one's.
    ++connections_replaced_;
    return {};
  });
}

std::expected<Database::ChangeStamp, sqlite::Error> Database::change_stamp() {
  return with_connection([&](sqlite::Connection& connection) -> std::expected<ChangeStamp, sqlite::Error> {
    auto changes = connection.query_one("SELECT total_changes()", {}, sqlite::first_column<std::int64_t>);
    if (!changes) return std::unexpected(std::move(changes.error()));
    auto schema = connection.query_one("SELECT schema_version FROM pragma_schema_version", {},
                                       sqlite::first_column<std::int64_t>);
    if (!schema) return std::unexpected(std::move(schema.error()));
    return ChangeStamp{connections_replaced_, *changes, *schema};
  });
}

}  // namespace quillon::db

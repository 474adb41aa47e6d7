/*
 * Writes and reads the sync_log rows that tell how each run went. A run's id from start_sync_log
 * is what finish_sync_log and record_sync_passes later need to find its row. The readers choose
 * rows by status, by which dates are present, or by noted passes. Every statement goes through the
 * database's with_connection, and the writers read the clock before entering it.
 */
#include "app/sync/store/sync_log.h"

#include <utility>

#include "app/db/run_statement.h"
#include "core/time/clock.h"
#include "core/time/pattern.h"

namespace quillon::sync {

namespace {

std::string now_text() { return time::format_pattern(time::active_clock().now().utc, time::date_time_form); }

// The row's first two columns, both texts.
std::expected<std::pair<std::string, std::string>, sqlite::Error> read_text_pair(const sqlite::Row& row) {
  // Stops at the first column that cannot be read as text. The queries using this filter out NULL
  // dates beforehand, so a run without a period does not fail the whole list.
  auto first = row.get<std::string>(0);
  if (!first) return std::unexpected(first.error());
  auto second = row.get<std::string>(1);
  if (!second) return std::unexpected(second.error());
  return std::pair{std::move(*first), std::move(*second)};
}

}  // namespace

std::expected<std::int64_t, sqlite::Error> start_sync_log(db::Database& database,
                                                          std::optional<std::string_view> date_from,
                                                          std::optional<std::string_view> date_to) {
  const std::string started_at = now_text();
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::int64_t, sqlite::Error> {
    auto inserted = connection.execute(
        "INSERT INTO sync_log (started_at, status, date_from, date_to) VALUES (?1, 'running', ?2, ?3)",
        {started_at, date_from, date_to});
    if (!inserted) return std::unexpected(inserted.error());
    // Read inside the same with_connection as the insert, because SQLite keeps the last row id per
    // connection: after a later insert it would name another row.
    return connection.last_insert_rowid();
  });
}

std::expected<void, sqlite::Error> finish_sync_log(db::Database& database, std::int64_t id, std::string_view status,
                                                   std::string_view message) {
  const std::string finished_at = now_text();
  return database.with_connection([&](sqlite::Connection& connection) {
    // The row is found by id alone, whatever its status, so a run can still write its real end
    // over a row that close_running_sync_logs has closed.
    return db::run_statement(connection,
                             "UPDATE sync_log SET finished_at = ?1, status = ?2, message = ?3 WHERE id = ?4",
                             {finished_at, status, message, id});
  });
}

std::expected<std::int64_t, sqlite::Error> close_running_sync_logs(db::Database& database, std::string_view status,
                                                                   std::string_view message) {
  const std::string finished_at = now_text();
  return database.with_connection([&](sqlite::Connection& connection) {
    // Matches by status, not by id, so a run still going on would have its row closed too. Call it
    // when no run is working.
    return connection.execute(
        "UPDATE sync_log SET finished_at = ?1, status = ?2, message = ?3 WHERE status = 'running'",
        {finished_at, status, message});
  });
}

std::expected<std::optional<std::string>, sqlite::Error> read_last_sync(db::Database& database) {
  return database.with_connection(
      [](sqlite::Connection& connection) -> std::expected<std::optional<std::string>, sqlite::Error> {
        // Ordering by id follows the start of runs: if row 7 finished at 10:00 and row 8 at 09:50,
        // the answer is 09:50.
        auto finished = connection.query_one(
            "SELECT finished_at FROM sync_log WHERE status = 'success' ORDER BY id DESC LIMIT 1", {},
            sqlite::first_column<std::string>);
        if (finished) return std::move(*finished);
        // An empty result is an ordinary answer before the first success; other errors are passed
        // on.
        if (finished.error().kind == sqlite::ErrorKind::no_rows) return std::nullopt;
        return std::unexpected(finished.error());
      });
}

std::expected<std::vector<app::DayRange>, sqlite::Error> list_synced_ranges(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    // Runs over no fixed period have NULL dates and appear neither here nor in
    // list_unsynced_ranges.
    return connection.query_rows(
        "SELECT date_from, date_to FROM sync_log "
        "WHERE status = 'success' AND date_from IS NOT NULL AND date_to IS NOT NULL",
        {}, read_text_pair);
  });
}

std::expected<std::vector<app::DayRange>, sqlite::Error> list_unsynced_ranges(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    // A span that failed and later succeeded stands in both lists, since each row is judged by
    // itself. The caller has to weigh one list against the other.
    return connection.query_rows(
        "SELECT date_from, date_to FROM sync_log "
        "WHERE status <> 'success' AND date_from IS NOT NULL AND date_to IS NOT NULL",
        {}, read_text_pair);
  });
}

std::expected<void, sqlite::Error> record_sync_passes(db::Database& database, std::int64_t id,
                                                      std::string_view passes) {
  return database.with_connection([&](sqlite::Connection& connection) {
    // Replaces the whole text instead of adding to it, so the caller must pass everything the run
    // has to note. Status and finish time stay as they are.
    return db::run_statement(connection, "UPDATE sync_log SET passes = ?1 WHERE id = ?2", {passes, id});
  });
}

std::expected<void, sqlite::Error> log_pass_row(db::Database& database, std::string_view started_at,
                                                std::string_view status, std::string_view date_from,
                                                std::string_view passes) {
  const std::string finished_at = now_text();
  return database.with_connection([&](sqlite::Connection& connection) {
    // date_to is left out of the columns, which keeps the row out of both range lists, while
    // list_logged_passes still finds it by its date_from and passes.
    return db::run_statement(connection,
                             "INSERT INTO sync_log (started_at, finished_at, status, date_from, passes) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)",
                             {started_at, finished_at, status, date_from, passes});
  });
}

// Gives callers of log_pass_row a started_at in the same form as the finish time written there.
std::string sync_log_now() { return now_text(); }

std::expected<std::vector<LoggedPasses>, sqlite::Error> list_logged_passes(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    // A NULL in passes is dropped as well, because comparing NULL with '' is not true in SQL.
    return connection.query_rows(
        "SELECT date_from, passes FROM sync_log WHERE passes <> '' AND date_from IS NOT NULL ORDER BY id", {},
        [](const sqlite::Row& row) -> std::expected<LoggedPasses, sqlite::Error> {
          auto texts = read_text_pair(row);
          if (!texts) return std::unexpected(texts.error());
          return LoggedPasses{std::move(texts->first), std::move(texts->second)};
        });
  });
}

}  // namespace quillon::sync

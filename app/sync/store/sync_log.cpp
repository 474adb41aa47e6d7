#include "app/sync/store/sync_log.h"

#include "app/db/run_statement.h"
#include "core/time/clock.h"
#include "core/time/pattern.h"

namespace quillon::db {

namespace {

std::string now_text() { return time::format_pattern(time::active_clock().now().utc, time::date_time_form); }

std::expected<app::DayRange, sqlite::Error> read_range(const sqlite::Row& row) {
  auto from = row.get<std::string>(0);
  if (!from) return std::unexpected(from.error());
  auto to = row.get<std::string>(1);
  if (!to) return std::unexpected(to.error());
  return app::DayRange{std::move(*from), std::move(*to)};
}

}  // namespace

std::expected<std::int64_t, sqlite::Error> start_sync_log(Database& database, std::optional<std::string_view> date_from,
                                                          std::optional<std::string_view> date_to) {
  const std::string started_at = now_text();
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::int64_t, sqlite::Error> {
    auto inserted = connection.execute(
        "INSERT INTO sync_log (started_at, status, date_from, date_to) VALUES (?1, 'running', ?2, ?3)",
        {started_at, date_from, date_to});
    if (!inserted) return std::unexpected(inserted.error());
    return connection.last_insert_rowid();
  });
}

std::expected<void, sqlite::Error> finish_sync_log(Database& database, std::int64_t id, std::string_view status,
                                                   std::string_view message) {
  const std::string finished_at = now_text();
  return database.with_connection([&](sqlite::Connection& connection) {
    return run_statement(connection, "UPDATE sync_log SET finished_at = ?1, status = ?2, message = ?3 WHERE id = ?4",
                         {finished_at, status, message, id});
  });
}

std::expected<std::optional<std::string>, sqlite::Error> read_last_sync(Database& database) {
  return database.with_connection(
      [](sqlite::Connection& connection) -> std::expected<std::optional<std::string>, sqlite::Error> {
        auto finished = connection.query_one(
            "SELECT finished_at FROM sync_log WHERE status = 'success' ORDER BY id DESC LIMIT 1", {},
            sqlite::first_column<std::string>);
        if (finished) return std::move(*finished);
        if (finished.error().kind == sqlite::ErrorKind::no_rows) return std::nullopt;
        return std::unexpected(finished.error());
      });
}

std::expected<std::vector<app::DayRange>, sqlite::Error> list_synced_ranges(
    Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT date_from, date_to FROM sync_log "
        "WHERE status = 'success' AND date_from IS NOT NULL AND date_to IS NOT NULL",
        {}, read_range);
  });
}

}  // namespace quillon::db

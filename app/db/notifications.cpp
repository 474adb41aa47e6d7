/*
 * Keeps alerts per seller and moves them through two one-way marks, read and dismissed. An insert
 * reports whether it stored a row, and CriticalAlertTally turns those results into the payload of
 * one event per run. Listing and counting filter on the same two time columns that the marking
 * functions fill, so a mark takes effect in the next query without further bookkeeping. No state
 * is shared outside the table, and each call takes the lock once at most.
 */
#include "app/db/notifications.h"

#include <vector>

#include <fmt/format.h>

#include "app/db/sql_placeholders.h"
#include "core/json/record.h"
#include "core/sqlite/param.h"
#include "core/sqlite/record_row.h"

namespace quillon::db {

const json::RecordTable& NotificationRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"NotificationRow",
                                       {
                                           field<&NotificationRow::id>("id"),
                                           field<&NotificationRow::type>("type"),
                                           field<&NotificationRow::severity>("severity"),
                                           field<&NotificationRow::source_table>("source_table"),
                                           field<&NotificationRow::source_id>("source_id"),
                                           field<&NotificationRow::title>("title"),
                                           field<&NotificationRow::body>("body"),
                                           field<&NotificationRow::action_url>("action_url", optional),
                                           field<&NotificationRow::metadata_json>("metadata_json", optional),
                                           field<&NotificationRow::created_at>("created_at"),
                                           field<&NotificationRow::read_at>("read_at", optional),
                                           field<&NotificationRow::dismissed_at>("dismissed_at", optional),
                                           field<&NotificationRow::seller_id>("seller_id"),
                                       }};
  return table;
}

namespace {

// The full list leaves out dismissed notifications; the unread list also read ones.
std::string list_sql(bool unread_only) {
  // Only fixed text is formatted in; the values stay bound parameters. created_at is sorted as
  // text, so newest first holds only while stored times share one format and offset.
  return fmt::format(
      "SELECT id, type, severity, source_table, source_id, title, body, action_url, metadata_json, created_at, "
      "read_at, dismissed_at, seller_id FROM notifications WHERE seller_id = ?1{} AND dismissed_at IS NULL "
      "ORDER BY created_at DESC LIMIT ?2 OFFSET ?3",
      unread_only ? " AND read_at IS NULL" : "");
}

// Mark read and dismiss differ only in the column they set and guard.
std::expected<std::int64_t, sqlite::Error> stamp_notifications(Database& database, std::string_view column,
                                                               std::span<const std::int64_t> ids,
                                                               std::int64_t seller_id, std::string_view time) {
  if (ids.empty()) return 0;
  // {0} fills both the column set and the one guarded, so an earlier time is never overwritten.
  // Marking ids 4, 5 and 6 read when 5 already is stamps 4 and 6 and answers 2. An id listed twice
  // still matches its row once. The column goes in as plain SQL text, so it must be a fixed name,
  // as both callers pass.
  const std::string sql =
      fmt::format("UPDATE notifications SET {0} = ?1 WHERE seller_id = ?2 AND id IN ({1}) AND {0} IS NULL", column,
                  id_placeholders(ids.size()));
  // The order must follow the placeholders: the time is ?1, the seller ?2 and the ids come after
  // them. SQLite's limit on parameters in one statement therefore bounds the list, less these two.
  std::vector<sqlite::Param> params{time, seller_id};
  params.insert(params.end(), ids.begin(), ids.end());
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.execute(sql, std::span<const sqlite::Param>(params));
  });
}

}  // namespace

std::expected<std::int64_t, sqlite::Error> insert_notification(Database& database,
                                                               const NewNotification& notification) {
  return database.with_connection([&](sqlite::Connection& connection) {
    // OR IGNORE turns a clash with a unique index into 0 rows changed instead of an error. SQLite
    // passes over a row that breaks a NOT NULL or CHECK constraint in the same way.
    return connection.execute(
        "INSERT OR IGNORE INTO notifications (type, severity, source_table, source_id, title, body, action_url, "
        "metadata_json, created_at, read_at, dismissed_at, seller_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
        {notification.type, notification.severity, notification.source_table, notification.source_id,
         notification.title, notification.body, notification.action_url, notification.metadata_json,
         notification.created_at, notification.read_at, notification.dismissed_at, notification.seller_id});
  });
}

std::expected<std::vector<NotificationRow>, sqlite::Error> list_notifications(Database& database,
                                                                              std::int64_t seller_id,
                                                                              bool unread_only, std::int64_t limit,
                                                                              std::int64_t offset) {
  const std::string sql = list_sql(unread_only);
  return database.with_connection([&](sqlite::Connection& connection) {
    // A limit of 20 with an offset of 40 gives the 41st to 60th newest. SQLite reads a negative
    // limit as no limit and a negative offset as 0.
    return connection.query_rows(sql, {seller_id, limit, offset},
                                 sqlite::read_record<NotificationRow>);
  });
}

std::expected<std::int64_t, sqlite::Error> count_unread_notifications(Database& database, std::int64_t seller_id) {
  return database.with_connection([&](sqlite::Connection& connection) {
    // These conditions must stay the same as those of list_sql(true), or the count would disagree
    // with the unread list.
    return connection.query_one(
        "SELECT COUNT(*) FROM notifications WHERE seller_id = ?1 AND read_at IS NULL AND dismissed_at IS NULL",
        {seller_id}, sqlite::first_column<std::int64_t>);
  });
}

std::expected<std::int64_t, sqlite::Error> mark_notifications_read(Database& database,
                                                                   std::span<const std::int64_t> ids,
                                                                   std::int64_t seller_id, std::string_view time) {
  return stamp_notifications(database, "read_at", ids, seller_id, time);
}

std::expected<std::int64_t, sqlite::Error> dismiss_notifications(Database& database,
                                                                 std::span<const std::int64_t> ids,
                                                                 std::int64_t seller_id, std::string_view time) {
  // read_at stays untouched: a notification dismissed unread leaves the unread count because that
  // query also tests dismissed_at.
  return stamp_notifications(database, "dismissed_at", ids, seller_id, time);
}

void CriticalAlertTally::count(const NewNotification& notification,
                               const std::expected<std::int64_t, sqlite::Error>& inserted) {
  // The result is tested first because reading the value of a failed one is undefined. Critical
  // inserts answering 1, 0 and an error, plus a warning answering 1, raise the tally by 1.
  if (inserted && *inserted == 1 && notification.severity == "critical") ++critical_;
}

std::optional<app::CriticalAlertsCreated> CriticalAlertTally::payload(std::string_view source) const {
  if (critical_ == 0) return std::nullopt;
  // The source is copied, so the payload may outlive the caller's text. The tally is not reset, so
  // a second run needs a fresh one.
  return app::CriticalAlertsCreated{critical_, std::string(source)};
}

}  // namespace quillon::db

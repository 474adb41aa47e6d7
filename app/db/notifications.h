#pragma once
// The user-facing alerts (table `notifications`): features insert them one by one, each tied to the
// source row that caused it, so that a repeated source raises nothing new; the alert feed lists,
// counts, marks read and dismisses them. Nothing here deletes a notification.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "app/records/critical_alerts_created.h"
#include "core/json/fwd.h"
#include "core/sqlite/error.h"

namespace quillon::db {

struct NotificationRow {
  std::int64_t id = 0;  // assigned by the database; not written by an insert
  std::string type;
  std::string severity;  // "info", "warning" or "critical"
  std::string source_table;
  std::string source_id;
  std::string title;
  std::string body;
  std::optional<std::string> action_url;  // an in-app route
  std::optional<std::string> metadata_json;
  std::string created_at;  // RFC 3339 UTC with "+00:00" (time::format_rfc3339_utc_offset)
  std::optional<std::string> read_at;
  std::optional<std::string> dismissed_at;
  std::int64_t seller_id = 1;

  static const json::RecordTable& json_table();
};

// What a feature hands in: a row with id 0, no read or dismiss time and seller 1.
using NewNotification = NotificationRow;

// 1 when stored, 0 when a notification of the same source table, source id and seller exists
// already (which stays as it was, read state included).
std::expected<std::int64_t, sqlite::Error> insert_notification(Database& database,
                                                               const NewNotification& notification);

// The seller's notifications that are not dismissed (and, with `unread_only`, not read), newest
// `created_at` first, `limit` of them after skipping `offset`.
std::expected<std::vector<NotificationRow>, sqlite::Error> list_notifications(Database& database,
                                                                              std::int64_t seller_id,
                                                                              bool unread_only, std::int64_t limit,
                                                                              std::int64_t offset);

// The seller's notifications neither read nor dismissed.
std::expected<std::int64_t, sqlite::Error> count_unread_notifications(Database& database, std::int64_t seller_id);

// Sets `read_at` (or `dismissed_at`) to `time` on the seller's listed notifications that do not
// have it yet, and returns how many changed. An empty list answers 0 without taking the lock.
std::expected<std::int64_t, sqlite::Error> mark_notifications_read(Database& database,
                                                                   std::span<const std::int64_t> ids,
                                                                   std::int64_t seller_id, std::string_view time);
std::expected<std::int64_t, sqlite::Error> dismiss_notifications(Database& database,
                                                                 std::span<const std::int64_t> ids,
                                                                 std::int64_t seller_id, std::string_view time);

// The critical notifications one run of a feature stored, for its "…_critical_alerts_created"
// event: an insert counts when it stored the notification (result 1) and its severity is exactly
// "critical"; duplicates and failed inserts count nothing.
class CriticalAlertTally {
 public:
  void count(const NewNotification& notification, const std::expected<std::int64_t, sqlite::Error>& inserted);
  std::uint64_t critical() const { return critical_; }
  // The event's payload, or none when the run stored no critical notification (no event is sent).
  std::optional<app::CriticalAlertsCreated> payload(std::string_view source) const;

 private:
  std::uint64_t critical_ = 0;
};

}  // namespace quillon::db

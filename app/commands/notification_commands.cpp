/*
 * Serves the alert feed: each command adds the fixed seller to the caller's arguments, hands them
 * to the database layer and puts its own name before an error's text. Paging values are brought
 * into range here, so odd ones are corrected and not refused. The two commands that change
 * notifications also pass the current time.
 */
#include "app/commands/notification_commands.h"

#include <algorithm>

#include "app/db/database.h"
#include "app/db/storage_errors.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::app {

namespace {

// The application works for one seller.
constexpr std::int64_t seller_id = 1;

// Reads the application's active clock, not the system's directly, so the stamps follow whatever
// clock is set there.
std::string now_text() { return time::format_rfc3339_utc_offset(time::active_clock().now().utc); }

}  // namespace

std::expected<std::vector<db::NotificationRow>, std::string> notifications_list(bool unread_only,
                                                                               std::optional<std::int64_t> limit,
                                                                               std::optional<std::int64_t> offset,
                                                                               AppState& state) {
  // A limit of 0 becomes 1 and 9000 becomes 500.
  const std::int64_t page = std::clamp<std::int64_t>(limit.value_or(50), 1, 500);
  // A negative offset such as -5 starts from the first row.
  const std::int64_t skipped = std::max<std::int64_t>(offset.value_or(0), 0);
  return db::with_error_text(db::list_notifications(*state.db, seller_id, unread_only, page, skipped),
                             "notifications_list failed: ");
}

std::expected<std::int64_t, std::string> notifications_unread_count(AppState& state) {
  return db::with_error_text(db::count_unread_notifications(*state.db, seller_id),
                             "notifications_unread_count failed: ");
}

std::expected<std::int64_t, std::string> notifications_mark_read(std::vector<std::int64_t> ids, AppState& state) {
  // The time is read once per call, so one text is passed for the whole list of ids.
  return db::with_error_text(db::mark_notifications_read(*state.db, ids, seller_id, now_text()),
                             "notifications_mark_read failed: ");
}

std::expected<std::int64_t, std::string> notifications_dismiss(std::vector<std::int64_t> ids, AppState& state) {
  // Takes the same arguments as marking read; only the database call differs.
  return db::with_error_text(db::dismiss_notifications(*state.db, ids, seller_id, now_text()),
                             "notifications_dismiss failed: ");
}

}  // namespace quillon::app

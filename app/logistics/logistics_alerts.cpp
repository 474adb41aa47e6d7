/*
 * Stores a run's notifications one after another, counts the new ones and sends a single event for
 * the critical ones after the loop. A failed insert costs only its own notification.
 */
#include "app/logistics/logistics_alerts.h"

#include <fmt/format.h>

#include "app/events/emit_event.h"
#include "core/console.h"
#include "core/json/json.h"

namespace quillon::logistics {

StoredAlerts store_logistics_alerts(db::Database& database, const webview::AppHandle& app,
                                    std::span<const db::NewNotification> notifications, std::string_view kind,
                                    std::string_view event_source) {
  StoredAlerts stored;
  db::CriticalAlertTally tally;
  for (const db::NewNotification& notification : notifications) {
    // The answer is an error or a number; only 1 counts as newly stored, so a notification already
    // present adds nothing.
    const auto inserted = db::insert_notification(database, notification);
    if (!inserted) {
      console::err_line(fmt::format("warn: failed to insert {} notification {}: {}", kind, notification.type,
                                    inserted.error().message));
    } else if (*inserted == 1) {
      ++stored.created;
    }
    // The tally is given each outcome, failures included, and decides what counts as critical.
    tally.count(notification, inserted);
  }
  stored.critical_created = tally.critical();
  if (const auto payload = tally.payload(event_source)) {
    if (const auto written = json::write(*payload)) {
      (void)app::emit_event(app, "localization_critical_alerts_created", *written);
    }
  }
  return stored;
}

}  // namespace quillon::logistics

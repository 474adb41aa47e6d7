#pragma once
// What a synchronisation run does with the notifications it raises, for any run result with
// `notifications_created`, `notifications_critical_created` and `warnings`: each one is offered
// to the notification store once (a stored one counts, and counts as critical when its severity is
// exactly "critical"; a duplicate counts nothing; a failed insert is the warning
// "insert_notification failed: <error>" and the run goes on), and the run's critical ones are
// announced in one "…_critical_alerts_created" event {count, source}, none when there are none. A
// refused emit is ignored.

#include <cstdint>
#include <string_view>

#include "app/db/notifications.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

template <class RunResult>
void offer_run_notification(db::Database& database, const db::NewNotification& notification, RunResult& result) {
  const auto inserted = db::insert_notification(database, notification);
  if (!inserted) {
    result.warnings.push_back("insert_notification failed: " + inserted.error().message);
    return;
  }
  if (*inserted != 1) return;
  ++result.notifications_created;
  if (notification.severity == "critical") ++result.notifications_critical_created;
}

// `event` with {count, source} when `count` is above 0.
void emit_critical_alerts_created(const webview::AppHandle& app, std::string_view event, std::uint64_t count,
                                  std::string_view source);

template <class RunResult>
void emit_run_critical_alerts(const webview::AppHandle& app, std::string_view event, const RunResult& result,
                              std::string_view source) {
  emit_critical_alerts_created(app, event, result.notifications_critical_created, source);
}

}  // namespace quillon::app

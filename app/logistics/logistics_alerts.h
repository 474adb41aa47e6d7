#pragma once
// Storing the notifications of one logistics run: one insert at a time (each taking the lock for
// itself), a failed insert reported on standard error as "warn: failed to insert {kind}
// notification {type}: {error}" and skipped, and `localization_critical_alerts_created` sent with
// `source` when at least one critical notification was newly stored (a refused emission is ignored).

#include <cstdint>
#include <span>
#include <string_view>

#include "app/db/database.h"
#include "app/db/notifications.h"
#include "platform/webview/app_handle.h"

namespace quillon::logistics {

struct StoredAlerts {
  std::uint64_t created = 0;
  std::uint64_t critical_created = 0;
};

StoredAlerts store_logistics_alerts(db::Database& database, const webview::AppHandle& app,
                                    std::span<const db::NewNotification> notifications, std::string_view kind,
                                    std::string_view event_source);

}  // namespace quillon::logistics

#pragma once
// The cash-gap check: the default scenario's forecast (the newest scenario of seller 1, else the
// built-in one) turns its first week below the buffer into one critical notification. The
// notification's source id holds the scenario, its anchor and the week, so the same breach is
// stored once however often the check runs; a new anchor or a moved breach is a new one.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app/cash_bridge/forecast.h"
#include "app/db/notifications.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"
#include "platform/webview/app_handle.h"

namespace quillon::cash_bridge {

struct CashGapAlertCounts {
  std::uint64_t created = 0;
  std::uint64_t critical_created = 0;

  static const json::RecordTable& json_table();
};

// The notification of the forecast's first week below the buffer, or none without a breach.
std::optional<db::NewNotification> build_cash_gap_alerts(const CashBridgeResult& forecast, std::int64_t seller_id,
                                                         std::string created_at);

// Stores the breach's notification and, when it is new, sends `cash_gap_critical_alerts_created`.
// A failed forecast is the answer; a failed insert is written to standard error and counts nothing.
std::expected<CashGapAlertCounts, std::string> cash_bridge_check_alerts(app::AppState& state,
                                                                        const webview::AppHandle& handle);

}  // namespace quillon::cash_bridge

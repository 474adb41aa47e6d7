#pragma once
// The command `sync_compliance_now` as the application runs it: the compliance run of a period
// (app/compliance/sync.h) that, when no download failed, notes in the sync log the days it had
// (pass_days.h), so that the penalties tab may vouch for them. A day counts when both pairs of the
// period reach all of it: the date-times from its midnight to the next, the dates with it.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/compliance/sync.h"
#include "app/state/app_state.h"
#include "core/time/calendar_day.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

// The first and last day the period's two pairs both reach whole; none when no day is.
std::optional<std::pair<time::CalendarDay, time::CalendarDay>> refreshed_days(std::string_view from_iso,
                                                                              std::string_view to_iso,
                                                                              std::string_view from_ymd,
                                                                              std::string_view to_ymd);

std::expected<compliance::ComplianceSyncResult, std::string> refresh_compliance(std::string date_from_iso,
                                                                                std::string date_to_iso,
                                                                                std::string date_from_ymd,
                                                                                std::string date_to_ymd,
                                                                                app::AppState& state,
                                                                                const webview::AppHandle& app);

}  // namespace quillon::sync

/*
 * Works out which whole days a requested period covers, then runs the compliance synchronisation
 * with a callback that logs those days once the result shows no failed request.
 */
#include "app/sync/compliance_refresh.h"

#include <algorithm>
#include <chrono>

#include "app/sync/pass_days.h"
#include "app/sync/store/sync_log.h"
#include "core/time/rfc3339.h"

namespace quillon::sync {

std::optional<std::pair<time::CalendarDay, time::CalendarDay>> refreshed_days(std::string_view from_iso,
                                                                              std::string_view to_iso,
                                                                              std::string_view from_ymd,
                                                                              std::string_view to_ymd) {
  const auto from = time::parse_rfc3339(from_iso);
  const auto to = time::parse_rfc3339(to_iso);
  const auto first_date = time::parse_day(from_ymd);
  const auto last_date = time::parse_day(to_ymd);
  if (!from || !to || !first_date || !last_date) return std::nullopt;
  // The first midnight at or after `from`, and the day that ends at the last midnight at or before `to`.
  time::CalendarDay first = std::chrono::floor<std::chrono::days>(*from);
  // A start at 10:00 on the 1st floors to the 1st, which lies before it, so the first whole day is
  // the 2nd; a start at midnight keeps its own day.
  if (first < *from) first += std::chrono::days{1};
  // An end at 00:00 on the 5th gives the 4th, and so does 23:59 on the 5th, since the next
  // midnight is not reached.
  const time::CalendarDay last = std::chrono::floor<std::chrono::days>(*to) - std::chrono::days{1};
  const time::CalendarDay begin = std::max(first, *first_date);
  const time::CalendarDay end = std::min(last, *last_date);
  // Times that give the 2nd to the 4th and dates from the 5th to the 6th leave begin at the 5th
  // and end at the 4th: no common day.
  if (end < begin) return std::nullopt;
  return std::pair{begin, end};
}

std::expected<compliance::ComplianceSyncResult, std::string> refresh_compliance(std::string date_from_iso,
                                                                                std::string date_to_iso,
                                                                                std::string date_from_ymd,
                                                                                std::string date_to_ymd,
                                                                                app::AppState& state,
                                                                                const webview::AppHandle& app) {
  const std::string started_at = sync_log_now();
  // Computed before the call below moves the four strings away.
  const auto days = refreshed_days(date_from_iso, date_to_iso, date_from_ymd, date_to_ymd);
  const auto note = [&](const compliance::ComplianceSyncResult& result) {
    // A period that does not parse or holds no whole day only skips the note; the synchronisation
    // itself still runs.
    if (!days || !result.failed_requests.empty()) return;
    // A failed note leaves the days unvouched for, which the tab says.
    (void)log_compliance_refresh(*state.db, started_at, days->first, days->second);
  };
  return compliance::sync_compliance_now(std::move(date_from_iso), std::move(date_to_iso), std::move(date_from_ymd),
                                         std::move(date_to_ymd), state, app, note);
}

}  // namespace quillon::sync

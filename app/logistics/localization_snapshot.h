#pragma once
// The daily snapshot of the localization index in `localization_index_history` and the alerts it
// raises: a warning while 1.1 ≤ ИЛ < 1.3, a critical alert from 1.3 up, and a warning that the
// distribution index will be charged when the three SKUs with most orders all ship under 60 %
// locally. Each kind is stored at most once per period-end date (its source id holds the date).
//
// The builders are pure. The snapshot command takes the lock for each storage step on its own: the
// report's reads, the upsert, the history read and each notification insert; a failed history read
// leaves the upserted row in place. A notification that cannot be stored is reported on standard
// error and skipped.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics/reads/logistics_queries.h"
#include "app/db/notifications.h"
#include "app/logistics/localization.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"
#include "platform/webview/app_handle.h"

namespace quillon::logistics {

struct LocalizationSnapshotResult {
  std::int64_t snapshot_id = 0;
  std::uint64_t notifications_created = 0;
  std::uint64_t notifications_critical_created = 0;

  static const json::RecordTable& json_table();
};

// The newest snapshot of another date than the report's, when there is one.
struct PreviousSnapshot {
  bool exists = false;
  double localization_index = 0;  // meaningful only when it exists
};

// (ИЛ − 1) × 100 rounded half away from zero, clamped to 32 bits; NaN gives 0.
std::int32_t markup_pct(double localization_index);

// Backslashes doubled, then double quotes escaped.
std::string escape_json_text(std::string_view text);

std::optional<db::NewNotification> build_localization_warning(const LocalizationReport& report,
                                                              const PreviousSnapshot& previous,
                                                              std::int64_t seller_id, std::string_view created_at);
std::optional<db::NewNotification> build_localization_critical(const LocalizationReport& report,
                                                               const PreviousSnapshot& previous,
                                                               std::int64_t seller_id, std::string_view created_at);
std::optional<db::NewNotification> build_distribution_index_alert(const LocalizationReport& report,
                                                                  std::int64_t seller_id,
                                                                  std::string_view created_at);
// The warning, the critical alert and the distribution alert, each where it applies.
std::vector<db::NewNotification> build_localization_notifications(const LocalizationReport& report,
                                                                  const PreviousSnapshot& previous,
                                                                  std::int64_t seller_id,
                                                                  std::string_view created_at);

// Stores today's index, raises its notifications (created now, in the "+00:00" UTC form) and sends
// `localization_critical_alerts_created` when a critical one was newly stored. Errors: those of
// `compute_localization_index_now`, "Ошибка сохранения снапшота ИЛ: {}", "Ошибка чтения истории ИЛ: {}".
std::expected<LocalizationSnapshotResult, std::string> save_localization_snapshot(app::AppState& state,
                                                                                  const webview::AppHandle& app);

// The history from `days_back` days before the database's UTC date on, newest date first, then
// higher id; "Ошибка чтения истории ИЛ: {}" on a failed read.
std::expected<std::vector<analytics::LocalizationHistoryRow>, std::string> get_localization_history(
    std::uint32_t days_back, app::AppState& state);

}  // namespace quillon::logistics

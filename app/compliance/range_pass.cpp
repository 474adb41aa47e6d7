/*
 * Runs the compliance sync for one day of an interval synchronisation and reports the outcome to
 * the run. The day becomes two pairs of bounds for a single call of run_compliance_sync. Its
 * result is then read in turn for the run's losses, for the log lines and for the alert event.
 */
#include "app/compliance/range_pass.h"

#include <chrono>

#include <fmt/format.h>

#include "app/compliance/sync.h"
#include "app/compliance/texts.h"
#include "app/events/log_lines.h"
#include "app/events/run_lines.h"
#include "app/token/token_texts.h"

namespace quillon::compliance {

void run_compliance_pass(const app::RangePassContext& context) {
  const std::string day = time::format_day(context.day);
  // The date-time methods get the whole day, midnight to the next midnight (their records carry
  // times inside the day); the date ones take the day itself as both ends.
  const std::string from_instant = day + "T00:00:00Z";
  // The next day is computed on the calendar value before it is formatted, so month ends carry
  // over: 2024-02-29 gives 2024-03-01T00:00:00Z.
  const std::string to_instant = time::format_day(context.day + std::chrono::days{1}) + "T00:00:00Z";
  const ComplianceSyncResult result = run_compliance_sync(*context.state.db, context.state.vault_root,
                                                          context.adapter, context.token,
                                                          {from_instant, to_instant, day, day}, context.app);
  for (const market::MarketplaceError& failure : result.failed_requests) {
    context.losses.lose(app::sync_texts::set_compliance, {context.day, context.day}, failure);
  }
  // A store step runs only after its download answered.
  if (!result.fetched.empty()) context.losses.note_answered(app::sync_texts::set_compliance);
  context.losses.left_out().add(result.left_out);
  if (!result.warnings.empty()) {
    app::emit_log_warning(context.app,
                          fmt::format(texts::pass_with_warnings,
                                      text::count_ru(result.warnings.size(), app::with_warnings_noun)));
    for (const std::string& warning : result.warnings) {
      app::emit_log_warning(context.app, fmt::format(texts::pass_warning, warning));
    }
  } else {
    std::uint64_t records = 0;
    // One figure over all the steps that ran: 12 records from one and 3 from another are logged as
    // 15.
    for (const EndpointSyncStats& stats : result.fetched) records += stats.fetched;
    app::emit_log_success(
        context.app, fmt::format(texts::pass_succeeded, text::count_ru(records, texts::records),
                                 elapsed_seconds(result),
                                 text::count_ru(result.notifications_created, app::notifications_noun)));
  }
  // Outside both branches, so a pass that ended with warnings still emits its alerts.
  emit_critical_alerts(context.app, result, "range_sync");
}

}  // namespace quillon::compliance

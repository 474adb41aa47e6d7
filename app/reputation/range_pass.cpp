/*
 * Runs one reputation sync as part of a larger run and reports its outcome. Failed requests and
 * left-out items go to the run's loss record, then one closing log line is written, and the alerts
 * are emitted last, whichever line was chosen.
 */
#include "app/reputation/range_pass.h"

#include <cstddef>

#include <fmt/format.h>

#include "app/events/log_lines.h"
#include "app/events/run_lines.h"
#include "app/reputation/run.h"
#include "app/reputation/texts.h"
#include "app/token/token_texts.h"

namespace quillon::reputation {

namespace {

// The four lists and the rating: each ends at its first failed request, so a run with fewer
// failures had an answer.
constexpr std::size_t pass_requests = 5;

}  // namespace

void run_reputation_pass(const app::RangePassContext& context) {
  constexpr std::int64_t pass_seller = 1;
  const ReputationSyncResult result = run_reputation_sync(*context.state.db, context.state.vault_root, context.app,
                                                          context.adapter, context.token, pass_seller);
  for (const market::MarketplaceError& failure : result.failed_requests) {
    // The day is given as both ends of the interval, so each loss covers just that day.
    context.losses.lose(app::sync_texts::set_reputation, {context.day, context.day}, failure);
  }
  // Four failures still mean that one request was answered; five mean that none was, and nothing
  // is noted.
  if (result.failed_requests.size() < pass_requests) context.losses.note_answered(app::sync_texts::set_reputation);
  context.losses.left_out().add(result.left_out);
  // Any warning replaces the success line, so the notification and response counts are logged only
  // for a run without warnings.
  if (!result.warnings.empty()) {
    app::emit_log_warning(context.app,
                          fmt::format(texts::pass_with_warnings,
                                      text::count_ru(result.warnings.size(), app::with_warnings_noun)));
  } else {
    app::emit_log_success(context.app, fmt::format(texts::pass_succeeded,
                                                   text::count_ru(result.notifications_created, app::notifications_noun),
                                                   result.response_engine.suggested, result.response_engine.manual));
  }
  emit_critical_alerts(context.app, result, "range_sync");
}

}  // namespace quillon::reputation

/*
 * Passes a loss of the finance set on to geography: it warns first, then records the same days as
 * lost, and otherwise leaves both sets as they are.
 */
#include "app/sync/geography_without_finance.h"

#include <string>

#include "app/events/log_lines.h"
#include "app/sync/texts.h"

namespace quillon::sync {

namespace texts = app::sync_texts;

void lose_geography_without_finance(const webview::AppHandle& app, app::RunLosses& losses, app::DaySpan days) {
  if (!losses.lost(texts::set_finance) || !losses.may_ask(texts::set_geography)) return;
  app::emit_log_warning(app, texts::geo_skipped);
  losses.lose(texts::set_geography, days, std::string{texts::geo_without_finance});
}

}  // namespace quillon::sync

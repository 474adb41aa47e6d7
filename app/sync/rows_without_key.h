#pragma once
// Records a write left out because they lack the key their rows are stored under
// (raw_to_db_mapper.h): a warning line where the rows are mapped, and the set lost over its days in
// the run's losses, so that the run's end names the count and does not close as a success.

#include <cstddef>
#include <string_view>

#include "app/events/log_lines.h"
#include "app/sync/texts.h"
#include "app/sync_contract/run_losses.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

// When `left_out` is above 0: logs the warning `text` filled with `args` and then `left_out` with its
// noun, and loses `set` over `days` with that text as its cause.
template <class... Args>
void count_left_out(const webview::AppHandle& app, app::RunLosses& losses, std::string_view set, app::DaySpan days,
                    std::size_t left_out, const app::sync_texts::LeftOutText& text, const Args&... args) {
  if (left_out == 0) return;
  std::string warning = app::sync_texts::format(text.text, args..., text::count_ru(left_out, text.noun));
  app::emit_log_warning(app, warning);
  losses.lose(set, days, std::move(warning));
}

}  // namespace quillon::sync

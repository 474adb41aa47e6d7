#pragma once
// Records a write left out because they lack the key their rows are stored under
// (raw_to_db_mapper.h): a warning line where the rows are mapped. They lose no day: the marketplace
// sends the same records again, so asking again could never mend them.

#include <cstddef>
#include <string>

#include "app/events/log_lines.h"
#include "app/sync/texts.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

// When `left_out` is above 0: logs the warning `text` filled with `args` and then `left_out` with its
// noun.
template <class... Args>
void count_left_out(const webview::AppHandle& app, std::size_t left_out, const app::sync_texts::LeftOutText& text,
                    const Args&... args) {
  if (left_out == 0) return;
  const std::string warning = app::sync_texts::format(text.text, args..., text::count_ru(left_out, text.noun));
  app::emit_log_warning(app, warning);
}

}  // namespace quillon::sync

#pragma once
// What a synchronisation run left out because it lacks the key its rows are stored under
// (raw_to_db_mapper.h), set by set, for the end of the run to name. Each set that left any out
// has its warning line, written where the rows are mapped.

#include <cstddef>
#include <string_view>

#include "app/events/log_lines.h"
#include "app/sync/texts.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

struct RowsWithoutKey {
  std::size_t finance_lines = 0;   // without rrd_id
  std::size_t orders = 0;          // geography orders without srid
  std::size_t analytics_rows = 0;  // funnel and size rows without nm_id
  std::size_t stock_products = 0;  // without nmID
};

// Adds `left_out` to `tally` and, when it is above 0, logs the warning `text` filled with `args`
// and then `left_out`.
template <class... Args>
void count_left_out(const webview::AppHandle& app, std::size_t& tally, std::size_t left_out, std::string_view text,
                    const Args&... args) {
  if (left_out == 0) return;
  tally += left_out;
  emit_log_warning(app, sync_texts::format(text, args..., left_out));
}

}  // namespace quillon::app

#pragma once
// The seam of the two optional passes of a single-day interval synchronisation: the compliance pass
// («Дозорник») and the reputation pass («Вестовик»). The run decides whether a pass runs and logs
// that decision; the pass itself belongs to its feature, which fills its slot in
// app/sync/range/passes.cpp, and hands every request that failed after the client's tries to the
// run's losses as its set of the day (app/token/token_texts.h: set_compliance, set_reputation), so
// that it counts like every other set and a refusal of the token is read as the run reads it. A
// pass whose category the token was found to lack does not run. An empty slot runs nothing.

#include <functional>
#include <string_view>

#include "app/state/app_state.h"
#include "app/sync_contract/run_losses.h"
#include "core/time/calendar_day.h"
#include "market/wb/wildberries_adapter.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

struct RangePassContext {
  AppState& state;
  const webview::AppHandle& app;
  // The run's own, whose waits and requests end on its cancel as on the application's stop.
  const market::WildberriesAdapter& adapter;
  std::string_view token;
  time::CalendarDay day;  // the run's one day
  RunLosses& losses;
};

using RangePass = std::function<void(const RangePassContext&)>;

struct RangePasses {
  RangePass compliance;
  RangePass reputation;
};

}  // namespace quillon::app

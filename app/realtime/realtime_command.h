#pragma once
// `get_realtime_today`, the asynchronous command behind the live view of today's orders. One reading
// of the clock serves the whole request. A result younger than 240 seconds is answered from
// `AppState::realtime_cache` without any request or read; otherwise the orders from 14 days before
// today and today's advertising statistics come straight from the marketplace (nothing is stored),
// the rates, cost prices, unit economics and tax settings from the database, and the engine computes
// the answer, which then replaces the cache. When the orders request fails, the cached result is
// answered with its age and a pause note, or, with an empty cache, the failure text. The cache lock
// is held only to read or replace the slot, never across a request: two overlapping calls may both
// fetch, and the one that stores last stays. The cabinet wipe empties the cache, and a result whose
// request began before a wipe is never answered from it (AppStatus::cabinet_wipes).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "app/realtime/realtime_engine.h"
#include "app/state/app_state.h"
#include "core/time/clock.h"
#include "market/records/advertising/full_stats.h"

namespace quillon::realtime {

// The last complete result and the moment, with its local offset, it was computed at.
struct RealtimeCacheEntry {
  RealtimeToday result;  // its cache_age_seconds stays 0
  time::Now computed_at;
  std::uint64_t cabinet = 0;  // the cabinet wipes counted when its request began (AppStatus::cabinet_wipes)
};

// Today's advertising figures of the campaigns' totals; none with no spend and no views.
std::optional<AdToday> ad_today_from(std::span<const market::CampaignStat> stats, double orders_value_rub);

std::expected<RealtimeToday, std::string> get_realtime_today(app::AppState& state);

}  // namespace quillon::realtime

#pragma once
// The payload of the four "…_critical_alerts_created" events; sent only when `count` > 0.

#include <cstdint>
#include <string>

#include "core/json/fwd.h"

namespace quillon::app {

struct CriticalAlertsCreated {
  std::uint64_t count = 0;
  // "check", "save_snapshot", "stockout_eval", "manual_sync" or "range_sync"
  std::string source;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::app

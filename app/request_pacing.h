#pragma once
// The minimum interval between marketplace requests per request category, with the time of the
// last request of each. Built once at start and held in AppState; nothing reads it yet.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "app/state/locked.h"
#include "core/time/clock.h"

namespace quillon::app {

struct RequestPacing {
  std::unordered_map<std::uint8_t, std::chrono::milliseconds> intervals;
  std::unordered_map<std::uint8_t, std::shared_ptr<Locked<std::optional<time::MonotonicInstant>>>> last_request;
};

std::shared_ptr<const RequestPacing> build_request_pacing();

}  // namespace quillon::app

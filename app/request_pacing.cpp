/*
 * Builds the pacing table, giving every category both its minimum interval and its own empty
 * last-request cell.
 */
#include "app/request_pacing.h"

#include <array>
#include <utility>

namespace quillon::app {

std::shared_ptr<const RequestPacing> build_request_pacing() {
  using namespace std::chrono_literals;
  constexpr std::array<std::pair<std::uint8_t, std::chrono::milliseconds>, 8> intervals{{
      {0, 60s}, {1, 60s}, {2, 60s}, {3, 7s}, {4, 300ms}, {5, 7s}, {6, 2s}, {7, 400ms},
  }};
  auto pacing = std::make_shared<RequestPacing>();
  for (const auto& [category, interval] : intervals) {
    pacing->intervals.emplace(category, interval);
    // Constness of the returned object fixes the maps but not the cells, which stay writable
    // through their shared pointers.
    pacing->last_request.emplace(category, std::make_shared<Locked<std::optional<time::MonotonicInstant>>>());
  }
  return pacing;
}

}  // namespace quillon::app

/*
 * Marks a recompute as running for as long as a guard lives, or leaves its resume call with the
 * rewriting step.
 */
#include "app/state/cabinet_recompute_guard.h"

#include <utility>

namespace quillon::app {

std::optional<CabinetRecomputeGuard> CabinetRecomputeGuard::begin_or_wait(AppState& state,
                                                                          std::function<void()> resume) {
  const bool begun = state.app_status.with([&](AppStatus& status) {
    if (status.cabinet_rewrite) {
      // Replaces a call kept earlier.
      status.after_rewrite = std::move(resume);
      return false;
    }
    status.pnl_recomputing = true;
    return true;
  });
  if (!begun) return std::nullopt;
  return CabinetRecomputeGuard{state};
}

// Empties the source, so that its destructor does not clear the mark while the new guard still
// holds it.
CabinetRecomputeGuard::CabinetRecomputeGuard(CabinetRecomputeGuard&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)) {}

CabinetRecomputeGuard::~CabinetRecomputeGuard() {
  if (state_ != nullptr) state_->app_status.with([](AppStatus& status) { status.pnl_recomputing = false; });
}

}  // namespace quillon::app

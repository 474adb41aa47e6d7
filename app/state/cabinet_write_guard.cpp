/*
 * Counts a run into cabinet_writers unless a rewrite is going on, and counts it out when the guard
 * ends.
 */
#include "app/state/cabinet_write_guard.h"

#include <optional>
#include <utility>

namespace quillon::app {

std::expected<CabinetWriteGuard, std::string> CabinetWriteGuard::begin(AppState& state) {
  const auto running = state.app_status.with([](AppStatus& status) -> std::optional<CabinetRewrite> {
    if (status.cabinet_rewrite) return status.cabinet_rewrite;
    ++status.cabinet_writers;
    return std::nullopt;
  });
  if (running) return std::unexpected(exchange_refused_during(*running));
  return CabinetWriteGuard{state};
}

CabinetWriteGuard::CabinetWriteGuard(CabinetWriteGuard&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)) {}

void CabinetWriteGuard::end() {
  if (state_ == nullptr) return;
  state_->app_status.with([](AppStatus& status) { --status.cabinet_writers; });
  // Dropping the pointer makes the destructor's own call return early, so one begin() lowers the
  // count once even after an explicit end().
  state_ = nullptr;
}

}  // namespace quillon::app

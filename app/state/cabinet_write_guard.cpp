#include "app/state/cabinet_write_guard.h"

#include <utility>

namespace quillon::app {

std::expected<CabinetWriteGuard, std::string> CabinetWriteGuard::begin(AppState& state) {
  const bool counted = state.app_status.with([](AppStatus& status) {
    if (status.wiping_cabinet) return false;
    ++status.cabinet_writers;
    return true;
  });
  if (!counted) return std::unexpected(std::string{cabinet_wipe_blocks_writes_text});
  return CabinetWriteGuard{state};
}

CabinetWriteGuard::CabinetWriteGuard(CabinetWriteGuard&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)) {}

void CabinetWriteGuard::end() {
  if (state_ == nullptr) return;
  state_->app_status.with([](AppStatus& status) { --status.cabinet_writers; });
  state_ = nullptr;
}

}  // namespace quillon::app

/*
 * Claims and frees the one rewrite slot in the shared status: begin() fills it, and the destructor
 * empties it and starts the callback left in after_rewrite.
 */
#include "app/state/cabinet_rewrite_guard.h"

#include <optional>
#include <utility>

namespace quillon::app {

std::expected<CabinetRewriteGuard, std::string> CabinetRewriteGuard::begin(AppState& state, CabinetRewrite step) {
  auto refusal = state.app_status.with([step](AppStatus& status) -> std::optional<std::string> {
    if (status.is_syncing) return rewrite_refused_during_sync(step);
    if (status.cabinet_rewrite) return rewrite_refused_during(step, *status.cabinet_rewrite);
    if (status.cabinet_writers > 0) return rewrite_refused_during_load(step);
    if (status.pnl_recomputing) return rewrite_refused_during_recompute(step);
    status.cabinet_rewrite = step;
    return std::nullopt;
  });
  if (refusal) return std::unexpected(std::move(*refusal));
  return CabinetRewriteGuard{state};
}

CabinetRewriteGuard::CabinetRewriteGuard(CabinetRewriteGuard&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)) {}

CabinetRewriteGuard::~CabinetRewriteGuard() {
  if (state_ == nullptr) return;
  auto waiting = state_->app_status.with([](AppStatus& status) {
    status.cabinet_rewrite.reset();
    // The exchange empties the field, so a callback starts once. It is called after with()
    // returns, because the status lock is a plain mutex and a callback that reads the status would
    // otherwise deadlock.
    return std::exchange(status.after_rewrite, nullptr);
  });
  if (waiting) waiting();
}

}  // namespace quillon::app

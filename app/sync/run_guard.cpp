/*
 * Claims the is_syncing flag for one run and gives it back once, through end or, failing that, the
 * destructor. The state_ pointer tells whether this object still holds the claim.
 */
#include "app/sync/run_guard.h"

#include <fmt/format.h>

#include "core/time/clock.h"
#include "core/time/pattern.h"

namespace quillon::sync {

std::expected<SyncRunGuard, std::string> SyncRunGuard::begin(app::AppState& state, std::string running_message) {
  auto refusal = state.app_status.with([&](app::AppStatus& status) -> std::optional<std::string> {
    // The tests and the set share one hold of the lock. The message is moved in after the last
    // refusal.
    if (status.is_syncing) return std::string{sync_already_running_text};
    if (status.cabinet_rewrite) return app::sync_refused_during(*status.cabinet_rewrite);
    if (!status.wildberries_connected) return std::string{wildberries_not_connected_text};
    status.is_syncing = true;
    status.message = std::move(running_message);
    return std::nullopt;
  });
  if (refusal) return std::unexpected(std::move(*refusal));
  return SyncRunGuard{state};
}

// The emptied source must not clear the flag when it is destroyed.
SyncRunGuard::SyncRunGuard(SyncRunGuard&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

SyncRunGuard::~SyncRunGuard() {
  if (state_ == nullptr) return;
  state_->app_status.with([](app::AppStatus& status) { status.is_syncing = false; });
}

void SyncRunGuard::end_failed(std::string_view error) { end(sync_failed_message(error), false); }

void SyncRunGuard::end(std::string message, bool stamp_last_sync) {
  if (state_ == nullptr) return;
  std::optional<std::string> last_sync;
  if (stamp_last_sync) {
    const time::Now now = time::active_clock().now();
    last_sync = time::format_pattern(now.utc, time::date_time_form, now.local_offset);
  }
  // Message, time and flag change together, so a reader under the lock never sees a finished run
  // with its old message.
  state_->app_status.with([&](app::AppStatus& status) {
    status.message = std::move(message);
    if (last_sync) status.last_sync = std::move(last_sync);
    status.is_syncing = false;
  });
  // Makes a second end do nothing and keeps the destructor from clearing the flag of a run started
  // since.
  state_ = nullptr;
}

std::string sync_failed_message(std::string_view error) { return fmt::format("❌ Ошибка: {}", error); }

}  // namespace quillon::sync

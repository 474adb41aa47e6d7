#pragma once
// The commands of the recovery page.

#include <expected>
#include <optional>
#include <string>

#include "app/startup/recovery_info.h"
#include "app/state/app_state.h"

namespace quillon::app {

// Why start-up fell back to recovery mode; none (null) in a normal start.
std::optional<RecoveryInfo> recovery_get_state(AppState& state);

// Puts snapshot `id` in place of the vault database, for the next start: the process goes on with
// the placeholder and stays in recovery mode. Refused outside recovery mode.
std::expected<void, std::string> recovery_restore_snapshot(std::string id, AppState& state);

}  // namespace quillon::app

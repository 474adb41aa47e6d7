#pragma once
// The commands of the recovery page.

#include <optional>

#include "app/startup/recovery_info.h"
#include "app/state/app_state.h"

namespace quillon::app {

// Why start-up fell back to recovery mode; none (null) in a normal start.
std::optional<vault::RecoveryInfo> recovery_get_state(AppState& state);

}  // namespace quillon::app

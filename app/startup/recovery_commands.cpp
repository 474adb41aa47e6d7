#include "app/startup/recovery_commands.h"

namespace quillon::app {

std::optional<vault::RecoveryInfo> recovery_get_state(AppState& state) {
  if (!state.recovery) return std::nullopt;
  return *state.recovery;
}

}  // namespace quillon::app

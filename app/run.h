#pragma once
// The whole start of the application: the vault, the initial status, the start-up log line, the
// one AppState, and then the shell, which owns the main thread until the application ends.

#include <memory>

#include "app/command_line.h"
#include "app/startup/start_vault.h"
#include "app/state/app_state.h"

namespace quillon::app {

// Writes the start's line to logs/startup.jsonl; a failure is reported and the start goes on.
void append_startup_line(VaultStartup& startup);

// The state built from the start's outcome and the status record.
std::shared_ptr<AppState> build_app_state(VaultStartup startup, AppStatus status);

// Answers the process's exit code; a start that cannot go on ends the process itself.
int run(const CommandLine& line);

}  // namespace quillon::app

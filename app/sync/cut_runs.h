#pragma once
// The synchronisation runs that the process's end cuts short.
//
// A stop (SIGINT, SIGTERM, the window's close) sets the application's stop flag, on which every wait
// of a run and of a command that waits ends, asks the running synchronisations, the stock-by-office
// run and the warehouse-speed refresh to stop, as a cancel does, and gives the runtime's tasks up to
// stop_grace to end; the shell goes on as soon as the last has ended. A run ended so closes its own
// `sync_log` row as "cancelled" with "Остановлено при закрытии приложения"; a row still "running"
// after that is closed so here. A process that was killed leaves its row
// "running"; the next start closes it as "error" with cut_short_log_message before any command can
// start a run (one process holds the vault, so no such row belongs to a live run). Either way the
// run's days stay gaps: only a success covers them.

#include <chrono>
#include <expected>
#include <string>

#include "app/db/database.h"
#include "app/state/app_state.h"
#include "platform/runtime/runtime.h"

namespace quillon::sync {

// On the scale of the pauses, like every wait of the native code.
inline constexpr std::chrono::seconds stop_grace{5};

// The shell's stop hook. A failed close of a row is written to standard error.
void stop_runs(app::AppState& state, runtime::Runtime& runtime);

// The start-up step; answers the database's error text when the rows could not be closed.
std::expected<void, std::string> close_cut_runs(db::Database& database);

}  // namespace quillon::sync

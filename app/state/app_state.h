#pragma once
// The one managed state of the application, built once by start-up and found by every command
// through the shell's state registry. It is shared read-only: the parts that change carry their
// own lock or flag, and the parts that background tasks keep after their command has answered are
// shared pointers.
//
// The vault lock, the recovery information, the database, the request pacing table and the
// realtime cache entry are completed by their own subsystems; this header only names them.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/state/app_status.h"
#include "app/state/locked.h"
#include "app/state/sums_keeping.h"
#include "core/time/cancel_flag.h"

namespace quillon::db {
class Database;
}  // namespace quillon::db

namespace quillon::realtime {
// The last answer of today's live view and the local time, with its offset, it was computed at
// (completed in app/realtime/realtime_command.h).
struct RealtimeCacheEntry;
}  // namespace quillon::realtime

namespace quillon::vault {
class VaultLockGuard;
}  // namespace quillon::vault

namespace quillon::analytics {
// The background recompute of the profit and loss after cost prices changed
// (app/analytics/pnl/pnl_recompute.h).
class PnlRecomputeQueue;
std::shared_ptr<PnlRecomputeQueue> new_pnl_recompute_queue();
}  // namespace quillon::analytics

namespace quillon::logistics {
// The reports the logistics commands keep between calls (app/logistics/logistics_memos.h).
struct LogisticsMemos;
std::shared_ptr<LogisticsMemos> new_logistics_memos();
}  // namespace quillon::logistics

namespace quillon::ledger {
// The bank statement last previewed, which the interface reads a page at a time
// (app/ledger/import/kept_statement.h).
struct KeptStatement;
}  // namespace quillon::ledger

namespace quillon::app {

// Why start-up fell back to recovery mode (app/startup/recovery_info.h).
struct RecoveryInfo;
// The intervals between marketplace requests per category; built at start, never read.
struct RequestPacing;
// The id of the running warehouse-speed refresh, when one runs.
using SpeedRefreshSlot = Locked<std::optional<std::int64_t>>;

struct AppState {
  std::filesystem::path vault_root;
  std::string vault_id;
  // Held for the life of the state; dropping it removes the vault's lock file.
  std::shared_ptr<vault::VaultLockGuard> vault_lock;
  // Set only when start-up fell back to recovery mode.
  std::shared_ptr<const RecoveryInfo> recovery;
  // The vault database, or the in-memory placeholder in recovery mode.
  std::shared_ptr<db::Database> db;
  // Set once, by the shell's stop hook: the runs and the commands that wait end their waits on it,
  // and a run ended by it says so.
  std::shared_ptr<time::CancelFlag> app_stop = std::make_shared<time::CancelFlag>();
  // Set by `cancel_sync`; cleared by a synchronisation when it starts.
  std::shared_ptr<time::CancelFlag> sync_cancel = std::make_shared<time::CancelFlag>();
  // The stock-by-office run's own: its cancel flag, set by `cancel_sync` while the run is active,
  // and the mark of a run going on (set and cleared by app/sync/office_stocks).
  std::shared_ptr<time::CancelFlag> office_sync_cancel = std::make_shared<time::CancelFlag>();
  std::shared_ptr<std::atomic<bool>> office_sync_active = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<SpeedRefreshSlot> speed_refresh_slot = std::make_shared<SpeedRefreshSlot>();
  std::shared_ptr<time::CancelFlag> speed_refresh_cancel = std::make_shared<time::CancelFlag>();
  std::shared_ptr<analytics::PnlRecomputeQueue> pnl_recompute = analytics::new_pnl_recompute_queue();
  // The kept metric sums' build or check in the background; the start installs its run.
  std::shared_ptr<SumsKeeping> sums_keeping = std::make_shared<SumsKeeping>();
  std::shared_ptr<logistics::LogisticsMemos> logistics_memos = logistics::new_logistics_memos();
  std::shared_ptr<const RequestPacing> request_pacing;
  // Held by each writer of the profile file from its read to its save (the connection, the end of a
  // synchronisation, the cabinet wipe), so that none writes back what another has just replaced.
  // Taken before the status lock, never inside it.
  std::shared_ptr<std::mutex> profile_writes = std::make_shared<std::mutex>();
  Locked<AppStatus> app_status;
  // Empty until today's live view has computed its first answer.
  Locked<std::shared_ptr<const realtime::RealtimeCacheEntry>> realtime_cache;
  // Empty until a statement is previewed; emptied by the cabinet's wipe.
  Locked<std::shared_ptr<const ledger::KeptStatement>> kept_statement;
};

}  // namespace quillon::app

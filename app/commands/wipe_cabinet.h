#pragma once
// The seller-cabinet wipe (`wipe_cabinet_data`), so that another cabinet can be connected to the
// same vault: the cabinet's tables in one transaction (marketplace data, the user's own data of the
// cabinet, the cabinet's feature tables and queued answers; the ledger's accounts and categories
// seeded again as a new vault has them) and the file compacted with its write-ahead log
// (app/db/compaction.h), then what the application keeps in memory of them (the status's last
// run, today's live view), then the raw store and the cursors under one hold of the database lock,
// then the marketplace connection in the profile files (under the profile lock of AppState), then
// the status (not connected, no seller name nor validation time). It holds the guard of the steps
// that rewrite the cabinet's rows for its whole work (app/state/cabinet_rewrite_guard.h): refused,
// touching nothing, while a synchronisation, another such step or a run that writes the cabinet's
// rows goes on, and none of them starts until it ends, so that no run writes the old cabinet's rows
// into the wiped vault. A failed table step changes no table; a failed raw-store or cursor step
// leaves the tables empty, what was kept in memory of them forgotten, and the profile and the
// connection in the status untouched. The profile step never fails the wipe. Once the tables are
// empty, whatever follows, every page hears "cabinet_wiped" (payload true): what it shows of the
// old cabinet (the balance, the counters of reminders and alerts, the last run, today's live view)
// is gone.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "app/state/app_state.h"
#include "core/json/fwd.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

struct WipeCabinetResult {
  bool wb_token_cleared = false;  // some profile file lost a "wildberries" connection and was written
  std::uint64_t raw_files_deleted = 0;
  std::uint64_t raw_bytes_freed = 0;  // the raw index's compressed sizes
  std::uint64_t raw_index_rows = 0;
  std::uint64_t cursors_reset = 0;

  static const json::RecordTable& json_table();
};

// Removes "wildberries" from the marketplaces of every seller in each profile file that exists
// among: the vault's profile, "user_profile.json" in the working folder and beside the executable
// (one file reached twice is handled once). A changed file is rewritten whole, pretty with sorted
// keys, through a ".tmp" sibling with mode 0600; every other key stays. A file that cannot be read,
// parsed or written gets one standard-error line and is skipped. True when some file was written.
bool clear_wb_token_in_profile();

inline constexpr std::string_view cabinet_wiped_event = "cabinet_wiped";

std::expected<WipeCabinetResult, std::string> wipe_cabinet_data(AppState& state, const webview::AppHandle& app);

}  // namespace quillon::app

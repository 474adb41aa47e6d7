#pragma once
// The vault commands on snapshots (the integrity check of the live database is
// app/commands/integrity_commands.h). Creation and restore lock the Database for their whole run;
// listing, deletion, verification and retention work on files only.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "vault/command_args.h"
#include "vault/integrity.h"
#include "vault/records/snapshot_entry.h"
#include "vault/snapshots/snapshot_store.h"

namespace quillon::app {

std::expected<std::vector<vault::SnapshotEntry>, std::string> vault_list_snapshots(AppState& state);
std::expected<std::string, std::string> vault_create_snapshot(vault::CreateSnapshotArgs args, AppState& state);
std::expected<void, std::string> vault_delete_snapshot(std::string id, AppState& state);
std::expected<vault::IntegrityReport, std::string> vault_verify_snapshot(std::string id, AppState& state);
// Swaps the live connection out for the file swap and reopens the restored file, whose kept metric
// sums are then made whole in the background (app/state/sums_keeping.h); holds the guard of
// the steps that rewrite the cabinet's rows (app/state/cabinet_rewrite_guard.h), refused at once
// while a synchronisation, another such step or a run that writes the cabinet's rows goes on.
std::expected<void, std::string> vault_restore_snapshot(std::string id, AppState& state);
// Without args or a policy: 5 automatic snapshots and 2000000000 bytes.
std::expected<vault::GcReport, std::string> vault_gc_snapshots(std::optional<vault::GcSnapshotsArgs> args,
                                                               AppState& state);

}  // namespace quillon::app

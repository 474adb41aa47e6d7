#pragma once
// The vault commands that carry the vault out and back in: the zip export, the archive import, the
// CSV export of chosen tables, and the tail of the start-up log.
//
// The zip export needs no lock (it opens connections of its own). The import saves the uploaded
// bytes as `exports/imported_<stamp>.zip` (removed again however it ends) and lets go of them, takes
// a "pre_import" snapshot under the Database lock before any check, releases the lock once, then
// swaps the live connection for a placeholder, holds the database-file guard exclusively from the
// swap to the reopen, imports (the vault's emptiness judged against a new vault's seeds, see
// new_vault_seeds.h) and reopens, then asks for the kept metric sums to be made whole in the
// background (app/state/sums_keeping.h); it holds the guard of the steps that rewrite the cabinet's rows
// (app/state/cabinet_rewrite_guard.h) from the start, refused at once while a synchronisation,
// another such step or a run that writes the cabinet's rows goes on. The CSV export holds the Database lock for its whole run, but an
// empty list is refused without touching the database.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "vault/command_args.h"
#include "vault/csv_export/csv_export.h"
#include "vault/export/export_vault.h"
#include "vault/import/import_vault.h"
#include "vault/startup_record.h"

namespace quillon::app {

std::expected<vault::VaultExportResult, std::string> vault_export(std::optional<vault::ExportArgs> args,
                                                                 AppState& state);
std::expected<vault::VaultImportResult, std::string> vault_import(vault::ImportArgs args, AppState& state);
std::expected<vault::CsvExportResult, std::string> export_csv(std::vector<std::string> tables, AppState& state);
// The entries among the last `limit` (20 when absent) lines of `logs/startup.jsonl`, oldest first.
std::expected<std::vector<vault::StartupLogEntry>, std::string> vault_startup_log(std::optional<std::uint64_t> limit,
                                                                                 AppState& state);

}  // namespace quillon::app

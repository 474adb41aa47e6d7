#pragma once
// The CSV export of chosen tables and views into `exports/csv_<stamp>/<name>.csv`: UTF-8 with a
// byte-order mark, the header of "PRAGMA table_info", one line per row of "SELECT * FROM <name>"
// in SQLite's order, "," between fields and a line feed after every line.
//
// Runs on the application's connection: the caller holds the Database lock for the whole call. A
// requested name reaches SQL only after the bound `sqlite_master` look-up found it as a table or
// view (letter case counts), and then only as a quoted identifier, besides the 1–63 byte
// [A-Za-z0-9_] check. The first failure ends the export; the folder and the files written before
// it stay, the one being written as far as it got. Rows are streamed through an 8192-byte buffer.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "vault/records/csv_export_file.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// The answer of `export_csv`; its paths must be valid UTF-8 to be answered.
struct CsvExportResult {
  std::filesystem::path directory;
  std::vector<CsvExportFile> files;  // one per exported name, in the order asked (twice when asked twice)
  std::uint64_t total_rows = 0;
  std::uint64_t total_size_bytes = 0;
  std::vector<std::string> skipped_missing;  // neither a table nor a view

  static const json::RecordTable& json_table();
};

std::expected<CsvExportResult, VaultError> export_tables_csv(sqlite::Connection& connection,
                                                             const std::filesystem::path& root,
                                                             std::span<const std::string> tables);

// One table or view into `path` (created or replaced, its folder too).
std::expected<CsvExportFile, VaultError> export_table_csv(sqlite::Connection& connection, std::string_view table,
                                                          const std::filesystem::path& path);

}  // namespace quillon::vault

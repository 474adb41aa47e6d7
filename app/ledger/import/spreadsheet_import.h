#pragma once
// The spreadsheet row import: the interface reads the spreadsheet and sends its rows already matched
// to ledger fields; `dds_preview_import_rows` flags the rows the journal holds and sums the amounts by
// direction (exactly "income", "expense", "transfer"; other directions are counted, not summed);
// `dds_commit_import_rows` keeps the file in the raw store ("dds_import_xlsx", the lock held for the
// put only; a failed put prints "⚠️  raw_store::put (dds xlsx) fail: <error>" and goes on with a null
// key), takes the snapshot "pre_dds_import" under a second hold of the lock (a failure answers
// "Не удалось создать резервную копию перед импортом: " + its text, nothing inserted), then inserts
// with source "import_xlsx" every row whose dds_import_hash the journal lacks, all in one
// transaction ("Ошибка импорта: " + the database message, nothing inserted). The preview's database
// failure answers "Ошибка предпросмотра импорта: " + the message. A poisoned lock: "db mutex poisoned".

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "app/ledger/import/import_store.h"
#include "app/ledger/records/transaction_rows.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"
#include "core/sqlite/error.h"

namespace quillon::ledger {

struct DdsImportRowsPreview {
  std::int64_t total = 0;
  std::int64_t new_count = 0;
  std::int64_t duplicate_count = 0;
  // One per row, in row order, never none (std::vector<bool> gives the JSON codec no element to point at).
  std::vector<std::optional<bool>> duplicate_flags;
  double income_total = 0.0;          // the sums run over duplicates too
  double expense_total = 0.0;
  double transfer_total = 0.0;

  static const json::RecordTable& json_table();
};

struct DdsCommitResult {
  std::int64_t inserted = 0;
  std::int64_t skipped = 0;
  std::int64_t total = 0;
  std::optional<std::string> raw_ref_sha;

  static const json::RecordTable& json_table();
};

std::expected<DdsImportRowsPreview, std::string> dds_preview_import_rows(std::vector<DdsImportRow> rows,
                                                                        app::AppState& state);

// `file_name` only names the file in the console line.
std::expected<DdsCommitResult, std::string> dds_commit_import_rows(std::vector<DdsImportRow> rows,
                                                                   std::vector<std::uint8_t> file_bytes,
                                                                   std::string file_name, app::AppState& state);

std::expected<DdsImportRowsPreview, sqlite::Error> preview_import_rows(db::Database& database,
                                                                       std::span<const DdsImportRow> rows);

// The rows' inserts; `before_commit` runs before their commit and its error rolls them back.
std::expected<ImportCounts, sqlite::Error> commit_import_rows(
    db::Database& database, std::span<const DdsImportRow> rows, const std::optional<std::string>& raw_ref_sha,
    const std::function<std::expected<void, sqlite::Error>()>& before_commit);

}  // namespace quillon::ledger

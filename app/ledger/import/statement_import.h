#pragma once
// The bank statement import: `dds_parse_statement` previews a statement file, `dds_import_statement`
// stores the rows the user keeps. Nothing is held between the two: the preview lives in the interface.
//
// Parse: the bank name picks the parser (bank_parser.h; else "Неподдерживаемый банк: '<lower-cased
// name>'. Доступно: tochka, sber, alfa, tinkoff" and nothing stored). The received bytes are kept in
// the raw store under "bank_statement_<bank id>" before parsing, with the lock held for that put only;
// a failed put prints "⚠️  raw_store::put fail for <endpoint>: <error>" and the preview goes on with a
// null `raw_ref_sha`. A parser error is answered unchanged (the file stays kept). Every row gets its
// import hash (counting its occurrence among equal rows of the file, import_hash.h), is marked
// duplicate when the journal holds that hash, and gets a counterparty (by INN, else by name) and a
// category (the counterparty's default, else the mapping rules). The previewed
// `amount` is the absolute value; the hash is of the row as parsed. Database failures answer
// "Ошибка БД: " + the database message. The ledger is never changed.
//
// Import: inserts, with source "import_csv" and status "paid", every transaction whose hash (taken as
// received) the journal lacks, all in one transaction: a failure answers "Ошибка импорта: " + the
// database message and leaves the journal as it was.

#include <cstdint>
#include <expected>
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

struct DdsStatementPreview {
  std::string bank;
  std::vector<DdsParsedTransaction> transactions;
  std::int64_t total = 0;
  std::int64_t new_count = 0;
  std::int64_t duplicate_count = 0;
  std::vector<std::string> unknown_counterparties;  // each once, by UTF-8 bytes
  std::int64_t classified_count = 0;
  std::optional<std::string> raw_ref_sha;

  static const json::RecordTable& json_table();
};

struct DdsImportResult {
  std::int64_t inserted = 0;
  std::int64_t skipped = 0;
  std::int64_t total = 0;

  static const json::RecordTable& json_table();
};

std::expected<DdsStatementPreview, std::string> dds_parse_statement(std::vector<std::uint8_t> file_bytes,
                                                                    std::string bank, app::AppState& state);

std::expected<DdsImportResult, std::string> dds_import_statement(std::vector<DdsParsedTransaction> transactions,
                                                                 std::int64_t account_id,
                                                                 std::optional<std::string> raw_ref_sha,
                                                                 app::AppState& state);

// The import hash of each transaction, in order.
std::vector<std::string> collect_import_hashes(std::span<const DdsParsedTransaction> transactions);

std::expected<ImportCounts, sqlite::Error> import_statement_transactions(
    db::Database& database, std::span<const DdsParsedTransaction> transactions, std::int64_t account_id,
    const std::optional<std::string>& raw_ref_sha);

}  // namespace quillon::ledger

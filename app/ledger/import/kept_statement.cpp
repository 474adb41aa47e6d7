/*
 * Keeps one parsed bank statement in the application state and serves its rows by page until it is
 * imported or replaced. A preview call parses the file, gives the result a fresh id and stores it;
 * the caller then sends that id back to read more rows or to import. Every later call compares the
 * id with that of the kept statement, so an interface still showing an older preview gets an error
 * and not another file's rows. Requests work on a shared pointer to the statement and copy rows
 * out of it, leaving the kept preview unchanged.
 */
#include "app/ledger/import/kept_statement.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/db/storage_errors.h"
#include "core/json/record.h"

namespace quillon::ledger {

using namespace json::fields;

const json::RecordTable& DdsStatementPreviewPage::json_table() {
  using Page = DdsStatementPreviewPage;
  // The table is a function-local static, built on the first call and then shared, so the returned
  // reference stays valid.
  static const json::RecordTable table{"DdsStatementPreviewPage", {
      field<&Page::preview_id>("preview_id"),
      field<&Page::bank>("bank"),
      field<&Page::transactions>("transactions"),
      field<&Page::total>("total"),
      field<&Page::new_count>("new_count"),
      field<&Page::duplicate_count>("duplicate_count"),
      field<&Page::unknown_counterparties>("unknown_counterparties"),
      field<&Page::classified_count>("classified_count"),
      field<&Page::raw_ref_sha>("raw_ref_sha", optional),
  }};
  return table;
}

const json::RecordTable& StatementCategoryChoice::json_table() {
  using Choice = StatementCategoryChoice;
  static const json::RecordTable table{"StatementCategoryChoice", {
      field<&Choice::position>("position"),
      field<&Choice::category_id>("category_id", optional),
  }};
  return table;
}

namespace {

constexpr std::uint32_t default_page_rows = 200;
constexpr std::string_view forgotten = "Выписка больше не загружена — выберите файл ещё раз.";

// Atomic, so that previews made at the same time get different ids. Counting restarts with the
// process: the first id is "1" in every run.
std::atomic<std::uint64_t> last_preview{0};

// Rows `offset` … of the preview, at most `limit` (the default when absent, never above the most).
std::vector<DdsParsedTransaction> rows_of(const DdsStatementPreview& preview, std::uint64_t offset,
                                          std::optional<std::uint32_t> limit) {
  // A limit above the maximum is lowered without an error, and a limit of 0 gives an empty page.
  const std::uint64_t most = std::min(limit.value_or(default_page_rows), most_statement_page_rows);
  const auto& rows = preview.transactions;
  // Both ends are clamped to the row count. With 1100 rows, offset 950 and the default 200, the
  // end falls from 1150 to 1100 and 150 rows are returned; offset 5000 makes both ends 1100 and
  // the page empty. The sum is taken in 64 bits, so a large offset cannot wrap around.
  const std::uint64_t begin = std::min<std::uint64_t>(offset, rows.size());
  const std::uint64_t end = std::min<std::uint64_t>(begin + most, rows.size());
  return {rows.begin() + static_cast<std::ptrdiff_t>(begin), rows.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::expected<std::shared_ptr<const KeptStatement>, std::string> kept(const std::string& preview_id,
                                                                      app::AppState& state) {
  // The caller gets its own share of the statement, so a preview replaced meanwhile stays alive
  // until that caller has finished with it.
  auto statement = state.kept_statement.copy();
  // Having no statement and having one under another id get the same answer, as the user's remedy
  // is the same: choose the file again.
  if (!statement || statement->id != preview_id) return std::unexpected(std::string(forgotten));
  return statement;
}

}  // namespace

std::expected<DdsStatementPreviewPage, std::string> dds_preview_statement(std::vector<std::uint8_t> file_bytes,
                                                                         std::string bank,
                                                                         std::optional<std::uint32_t> limit,
                                                                         app::AppState& state) {
  auto preview = dds_parse_statement(std::move(file_bytes), std::move(bank), state);
  // A failed parse returns before an id is taken or anything is stored, so the statement kept
  // earlier remains usable.
  if (!preview) return std::unexpected(std::move(preview.error()));
  auto statement = std::make_shared<KeptStatement>(KeptStatement{std::to_string(++last_preview), std::move(*preview)});
  const DdsStatementPreview& kept_preview = statement->preview;
  // The values follow the order in which DdsStatementPreviewPage declares its members; reordering
  // those would put figures of the same type in the wrong places without a compile error.
  DdsStatementPreviewPage page{statement->id,
                               kept_preview.bank,
                               rows_of(kept_preview, 0, limit),
                               kept_preview.total,
                               kept_preview.new_count,
                               kept_preview.duplicate_count,
                               kept_preview.unknown_counterparties,
                               kept_preview.classified_count,
                               kept_preview.raw_ref_sha};
  // The page must be complete before this move: `kept_preview` refers into the statement, which
  // this function no longer owns afterwards and another call may replace.
  state.kept_statement.replace(std::move(statement));
  return page;
}

std::expected<std::vector<DdsParsedTransaction>, std::string> dds_statement_rows(std::string preview_id,
                                                                                 std::uint32_t offset,
                                                                                 std::optional<std::uint32_t> limit,
                                                                                 app::AppState& state) {
  auto statement = kept(preview_id, state);
  if (!statement) return std::unexpected(std::move(statement.error()));
  return rows_of((*statement)->preview, offset, limit);
}

std::expected<DdsImportResult, std::string> dds_import_kept_statement(std::string preview_id, std::int64_t account_id,
                                                                      std::vector<StatementCategoryChoice> choices,
                                                                      app::AppState& state) {
  auto statement = kept(preview_id, state);
  if (!statement) return std::unexpected(std::move(statement.error()));
  // This reference is valid only while the local `statement` holds its share, which lasts until
  // the import call has returned.
  const DdsStatementPreview& preview = (*statement)->preview;
  // The map's value is itself optional, to keep two cases apart: no entry leaves the suggested
  // category, while an entry holding none removes it.
  std::unordered_map<std::int64_t, std::optional<std::int64_t>> chosen;
  // If a position is given twice, the later choice wins.
  for (const StatementCategoryChoice& choice : choices) chosen.insert_or_assign(choice.position, choice.category_id);
  std::vector<DdsParsedTransaction> rows;
  // Positions count all preview rows, duplicates included, and not the rows collected for import.
  // If row 1 of three is a duplicate, a choice for position 2 applies to the second row collected,
  // hence rows.back() below.
  for (std::size_t position = 0; position < preview.transactions.size(); ++position) {
    const DdsParsedTransaction& row = preview.transactions[position];
    // The flag is the one set when the file was previewed; it is not worked out again here.
    if (row.is_duplicate) continue;
    rows.push_back(row);
    if (const auto found = chosen.find(static_cast<std::int64_t>(position)); found != chosen.end()) {
      rows.back().suggested_category_id = found->second;
    }
  }
  // The rows passed on are copies, so the chosen categories never reach the kept preview and a
  // repeated call starts again from the suggested ones.
  return dds_import_statement(std::move(rows), account_id, preview.raw_ref_sha, state);
}

}  // namespace quillon::ledger

#pragma once
// A bank statement's preview kept on the native side for the interface, which reads it a page at a
// time: a statement of thousands of rows previews to megabytes, and the preview table draws a
// window of them. `dds_preview_statement` parses the file as `dds_parse_statement` does
// (statement_import.h) and keeps the preview under a new id, replacing the one kept before, and
// answers its figures with its first rows; `dds_statement_rows` answers more of them; and
// `dds_import_kept_statement` imports its rows that are not duplicates, each with the category the
// user chose for its position (none included) or else the suggested one, as `dds_import_statement`
// stores the rows it receives. A preview replaced or forgotten (the cabinet's wipe) answers
// "Выписка больше не загружена — выберите файл ещё раз." and imports nothing.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/ledger/import/statement_import.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::ledger {

struct KeptStatement {
  std::string id;
  DdsStatementPreview preview;
};

// The preview's figures as DdsStatementPreview writes them, its id, and its first rows.
struct DdsStatementPreviewPage {
  std::string preview_id;
  std::string bank;
  std::vector<DdsParsedTransaction> transactions;  // the first rows, at most the limit asked
  std::int64_t total = 0;
  std::int64_t new_count = 0;
  std::int64_t duplicate_count = 0;
  std::vector<std::string> unknown_counterparties;
  std::int64_t classified_count = 0;
  std::optional<std::string> raw_ref_sha;

  static const json::RecordTable& json_table();
};

// The category chosen for the row at `position` of the preview; none: the row gets no category.
struct StatementCategoryChoice {
  std::int64_t position = 0;
  std::optional<std::int64_t> category_id;

  static const json::RecordTable& json_table();
};

// At most this many rows a page; `limit` defaults to 200.
inline constexpr std::uint32_t most_statement_page_rows = 1000;

std::expected<DdsStatementPreviewPage, std::string> dds_preview_statement(std::vector<std::uint8_t> file_bytes,
                                                                         std::string bank,
                                                                         std::optional<std::uint32_t> limit,
                                                                         app::AppState& state);

std::expected<std::vector<DdsParsedTransaction>, std::string> dds_statement_rows(std::string preview_id,
                                                                                 std::uint32_t offset,
                                                                                 std::optional<std::uint32_t> limit,
                                                                                 app::AppState& state);

// A choice of a position outside the preview is ignored, as is the choice for a duplicate.
std::expected<DdsImportResult, std::string> dds_import_kept_statement(std::string preview_id, std::int64_t account_id,
                                                                      std::vector<StatementCategoryChoice> choices,
                                                                      app::AppState& state);

}  // namespace quillon::ledger

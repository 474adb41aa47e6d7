/*
 * Turns a bank statement into a preview of ledger transactions and, in a separate call, inserts
 * the transactions handed back. A file goes from bytes to decoded text to the parser's rows;
 * `fill_preview` then hashes the rows, looks the hashes up in the journal and attaches a
 * counterparty and a category from data read once per preview. The import computes none of this
 * again: hashes, amounts, suggestions and the raw store key are used as the caller passes them, so
 * the two calls are tied only by those values and the database.
 */
#include "app/ledger/import/statement_import.h"

#include <array>
#include <cmath>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/db/storage_errors.h"
#include "app/ledger/bank_parsers/bank_parser.h"
#include "app/ledger/bank_parsers/statement_text.h"
#include "app/ledger/import/import_hash.h"
#include "app/ledger/import/raw_copy.h"
#include "app/ledger/store/mapping_rules.h"
#include "app/ledger/suggest_category.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "core/text/lower_case.h"
#include "core/text/white_space.h"
#include "fmt/format.h"

namespace quillon::ledger {

using namespace json::fields;

const json::RecordTable& DdsStatementPreview::json_table() {
  using Preview = DdsStatementPreview;
  static const json::RecordTable table{"DdsStatementPreview", {
      field<&Preview::bank>("bank"),
      field<&Preview::transactions>("transactions"),
      field<&Preview::total>("total"),
      field<&Preview::new_count>("new_count"),
      field<&Preview::duplicate_count>("duplicate_count"),
      field<&Preview::unknown_counterparties>("unknown_counterparties"),
      field<&Preview::classified_count>("classified_count"),
      field<&Preview::raw_ref_sha>("raw_ref_sha", optional),
  }};
  return table;
}

const json::RecordTable& DdsImportResult::json_table() {
  using Result = DdsImportResult;
  static const json::RecordTable table{"DdsImportResult", {
      field<&Result::inserted>("inserted"),
      field<&Result::skipped>("skipped"),
      field<&Result::total>("total"),
  }};
  return table;
}

namespace {

constexpr std::string_view preview_error_prefix = "Ошибка БД: ";

// Status and source are literals between the description and the hash, so ?7 is followed by ?8
// three columns later. The ten numbers must match the array in `import_statement_transactions`.
constexpr std::string_view statement_insert =
    "INSERT OR IGNORE INTO dds_transactions (date, direction, amount, account_id, category_id, counterparty_id, "
    "description, payment_status, source, import_hash, doc_number, raw_ref_sha) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'paid', 'import_csv', ?8, ?9, ?10)";

// Lower-casing as SQL's built-in LOWER does it: ASCII letters only, so a Cyrillic name matches
// only with the same letter case.
std::string ascii_lower_case(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    // Works byte by byte on UTF-8: the bytes of a multi-byte letter all lie outside 'A' to 'Z' and
    // pass through unchanged. "OOO Ромашка" in Latin capitals becomes "ooo Ромашка", with the
    // Cyrillic "Р" kept.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// The counterparty of a statement row: the first (by id) with the row's INN, else the first whose
// name equals the row's under ASCII lower-casing. All counterparties are read once per preview, so
// that a statement of many rows costs two map lookups a row instead of two table scans.
class CounterpartyLookup {
 public:
  static std::expected<CounterpartyLookup, sqlite::Error> read(sqlite::Connection& connection) {
    // The ORDER BY carries the "first by id" rule: the maps keep the first entry for a key, so
    // another order would pick another counterparty among those with the same INN or name.
    auto rows = connection.query_rows(
        "SELECT id, name, inn, cp_type, default_category_id FROM dds_counterparties ORDER BY id", {},
        sqlite::read_record<DdsCounterpartyRow>);
    if (!rows) return std::unexpected(rows.error());
    CounterpartyLookup lookup;
    lookup.rows_ = std::move(*rows);
    // The maps hold indexes into `rows_`, not addresses, so they stay right when the lookup is
    // moved or copied out of here.
    for (std::size_t i = 0; i < lookup.rows_.size(); ++i) {
      const DdsCounterpartyRow& row = lookup.rows_[i];
      if (row.inn) lookup.by_inn_.emplace(*row.inn, i);  // emplace keeps the first of equal keys
      lookup.by_name_.emplace(ascii_lower_case(row.name), i);
    }
    return lookup;
  }

  // An INN that is given but not found falls through to the name; an empty one is treated as
  // absent, so it cannot match a counterparty stored with an empty INN. The result points into
  // `rows_` and lives as long as the lookup, null when neither key matches.
  const DdsCounterpartyRow* find_counterparty(std::string_view name, const std::optional<std::string>& inn) const {
    if (inn && !inn->empty()) {
      if (auto found = by_inn_.find(*inn); found != by_inn_.end()) return &rows_[found->second];
    }
    auto found = by_name_.find(ascii_lower_case(name));
    return found == by_name_.end() ? nullptr : &rows_[found->second];
  }

 private:
  std::vector<DdsCounterpartyRow> rows_;
  std::unordered_map<std::string, std::size_t> by_inn_;
  std::unordered_map<std::string, std::size_t> by_name_;
};

// Built by position, so the values must follow the field order of `DdsParsedTransaction`. The
// suggestions start empty and are set by `fill_preview`.
DdsParsedTransaction previewed(BankStatementRow row, std::string import_hash, bool is_duplicate) {
  return {std::move(row.date),
          std::move(row.direction),
          std::fabs(row.amount),
          std::move(row.description),
          std::move(row.counterparty_name),
          std::move(row.counterparty_inn),
          std::move(row.doc_number),
          std::move(import_hash),
          is_duplicate,
          std::nullopt,
          std::nullopt};
}

// Steps 6 to 10 of the preview over the parsed rows: hashes, duplicates, suggestions, counts.
std::expected<void, sqlite::Error> fill_preview(db::Database& database, std::vector<BankStatementRow> rows,
                                                DdsStatementPreview& preview) {
  // Must come before the loop, which moves the rows away and drops the sign of the amount: a
  // parsed -1500 is hashed as -1500 but previewed as 1500. Hashing the previewed values would give
  // other keys than the rows as parsed.
  std::vector<std::string> hashes = statement_import_hashes(rows);
  auto existing = find_existing_import_hashes(database, hashes);
  if (!existing) return std::unexpected(existing.error());
  auto rules = list_mapping_rules_by_priority(database);
  if (!rules) return std::unexpected(rules.error());
  auto lookup = database.with_connection(CounterpartyLookup::read);
  if (!lookup) return std::unexpected(lookup.error());
  const CategoryMatcher matcher(*rules);
  // A set, so a name on many rows is listed once and the list comes out in byte order.
  std::set<std::string> unknown;
  preview.transactions.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Read before the next statement, which moves `hashes[i]` into the transaction and leaves the
    // string unspecified.
    const bool is_duplicate = existing->contains(hashes[i]);
    DdsParsedTransaction transaction = previewed(std::move(rows[i]), std::move(hashes[i]), is_duplicate);
    const DdsCounterpartyRow* counterparty =
        lookup->find_counterparty(transaction.counterparty_name, transaction.counterparty_inn);
    if (counterparty) transaction.suggested_counterparty_id = counterparty->id;
    // A known counterparty's default wins over the rules: with default 7 and a rule that gives 12,
    // the suggestion is 7. A counterparty without a default goes to the matcher just like an
    // unknown one.
    transaction.suggested_category_id =
        counterparty && counterparty->default_category_id
            ? counterparty->default_category_id
            : matcher.suggest(transaction.description, transaction.counterparty_inn, transaction.counterparty_name);
    // Blank names are left out, as there is nothing to show for them. Trimming serves the test
    // only; the name is listed as it stands in the row.
    if (!counterparty && !text::trim_white_space(transaction.counterparty_name).empty()) {
      unknown.insert(transaction.counterparty_name);
    }
    ++(is_duplicate ? preview.duplicate_count : preview.new_count);
    // Counts duplicates too, so it can be larger than `new_count`.
    if (transaction.suggested_category_id) ++preview.classified_count;
    preview.transactions.push_back(std::move(transaction));
  }
  preview.total = static_cast<std::int64_t>(preview.transactions.size());
  preview.unknown_counterparties.assign(unknown.begin(), unknown.end());
  return {};
}

}  // namespace

// Copies the hashes already in the transactions; nothing is hashed here, so a field edited since
// the preview does not change the row's identity.
std::vector<std::string> collect_import_hashes(std::span<const DdsParsedTransaction> transactions) {
  std::vector<std::string> hashes;
  hashes.reserve(transactions.size());
  for (const DdsParsedTransaction& transaction : transactions) hashes.push_back(transaction.import_hash);
  return hashes;
}

std::expected<ImportCounts, sqlite::Error> import_statement_transactions(
    db::Database& database, std::span<const DdsParsedTransaction> transactions, std::int64_t account_id,
    const std::optional<std::string>& raw_ref_sha) {
  const std::vector<std::string> hashes = collect_import_hashes(transactions);
  // The callback gets an index into `hashes`, which is also the index into `transactions`. All
  // rows go to the one `account_id`, and the amount is stored as received, with no absolute value
  // taken here.
  return insert_new_rows(database, statement_insert, hashes, [&](std::size_t i) {
    const DdsParsedTransaction& transaction = transactions[i];
    return std::array<sqlite::Param, 10>{
        transaction.date,        transaction.direction,   transaction.amount,
        account_id,              transaction.suggested_category_id, transaction.suggested_counterparty_id,
        transaction.description, transaction.import_hash, transaction.doc_number,
        raw_ref_sha,
    };
  });
}

std::expected<DdsStatementPreview, std::string> dds_parse_statement(std::vector<std::uint8_t> file_bytes,
                                                                    std::string bank, app::AppState& state) {
  const std::string_view body(reinterpret_cast<const char*>(file_bytes.data()), file_bytes.size());
  // Only the parser sees the decoded text; the raw store below gets `body`, the bytes as they
  // came.
  const std::string text = decode_statement_text(body);
  const BankParser* parser = find_bank_parser(bank);
  if (!parser) {
    return std::unexpected(fmt::format("Неподдерживаемый банк: '{}'. Доступно: tochka, sber, alfa, tinkoff",
                                       text::lower_case(bank)));
  }
  // Uses the parser's own id rather than the name the caller typed, so one bank has one endpoint.
  // For the id "sber" these are "bank_statement_sber" and {"bank":"sber"}; the doubled braces are
  // fmt's escape for single ones.
  const RawCopy copy{fmt::format("bank_statement_{}", parser->bank_id()),
                     fmt::format(R"({{"bank":"{}"}})", parser->bank_id()), "text/csv"};
  auto raw_ref_sha = keep_raw_copy(state, copy, body, fmt::format("⚠️  raw_store::put fail for {}: ", copy.endpoint));
  if (!raw_ref_sha) return std::unexpected(std::move(raw_ref_sha.error()));
  auto rows = parser->parse_statement(text);
  if (!rows) return std::unexpected(std::move(rows.error()));
  // By position again: bank, transactions, the three counts, unknown names, classified count, key.
  // The key travels with the preview so that the caller can hand it back to
  // `dds_import_statement`.
  DdsStatementPreview preview{std::string(parser->bank_id()), {}, 0, 0, 0, {}, 0, std::move(*raw_ref_sha)};
  // A statement without rows is a valid preview with zero counts and still names its stored file;
  // the journal, rules and counterparties are not queried for it.
  if (rows->empty()) return preview;
  if (auto filled = fill_preview(*state.db, std::move(*rows), preview); !filled) {
    return std::unexpected(db::prefixed_error(preview_error_prefix, filled.error()));
  }
  return preview;
}

std::expected<DdsImportResult, std::string> dds_import_statement(std::vector<DdsParsedTransaction> transactions,
                                                                 std::int64_t account_id,
                                                                 std::optional<std::string> raw_ref_sha,
                                                                 app::AppState& state) {
  auto counts = import_statement_transactions(*state.db, transactions, account_id, raw_ref_sha);
  if (!counts) return std::unexpected(db::prefixed_error(db::import_error_prefix, counts.error()));
  // `total` is the number of transactions received, taken apart from what the insert reports.
  return DdsImportResult{counts->inserted, counts->skipped, static_cast<std::int64_t>(transactions.size())};
}

}  // namespace quillon::ledger

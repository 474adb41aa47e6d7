/*
 * Previews and commits spreadsheet rows against the journal, recognising a row by its hash. A
 * commit keeps a fixed order: the raw copy first, because the inserted rows carry its key, then
 * the snapshot copy, then the inserts while the snapshot is compressed on another thread. The two
 * meet in the `before_commit` callback, which waits for the compression and turns its failure into
 * a rollback. `finish` is called whether or not the inserts succeeded, so a completed snapshot
 * still goes through retention after a failed import.
 */
#include "app/ledger/import/spreadsheet_import.h"

#include <array>
#include <future>
#include <optional>
#include <string_view>
#include <utility>

#include "app/app_context.h"
#include "app/db/storage_errors.h"
#include "app/ledger/import/import_hash.h"
#include "app/ledger/import/raw_copy.h"
#include "core/console.h"
#include "core/json/record.h"
#include "fmt/format.h"
#include "vault/snapshots/snapshot_store.h"

namespace quillon::ledger {

using namespace json::fields;

const json::RecordTable& DdsImportRowsPreview::json_table() {
  using Preview = DdsImportRowsPreview;
  // A function-local static, built on the first call and alive to the end of the program, so the
  // returned reference stays valid for callers that keep it.
  static const json::RecordTable table{"DdsImportRowsPreview", {
      field<&Preview::total>("total"),
      field<&Preview::new_count>("new_count"),
      field<&Preview::duplicate_count>("duplicate_count"),
      field<&Preview::duplicate_flags>("duplicate_flags"),
      field<&Preview::income_total>("income_total"),
      field<&Preview::expense_total>("expense_total"),
      field<&Preview::transfer_total>("transfer_total"),
  }};
  return table;
}

const json::RecordTable& DdsCommitResult::json_table() {
  using Result = DdsCommitResult;
  static const json::RecordTable table{"DdsCommitResult", {
      field<&Result::inserted>("inserted"),
      field<&Result::skipped>("skipped"),
      field<&Result::total>("total"),
      field<&Result::raw_ref_sha>("raw_ref_sha", optional),
  }};
  return table;
}

namespace {

constexpr std::string_view preview_error_prefix = "Ошибка предпросмотра импорта: ";
constexpr std::string_view snapshot_failed_prefix = "Не удалось создать резервную копию перед импортом: ";
constexpr std::string_view spreadsheet_content_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// The source is a literal in the middle of the list, so the hash is ?11 and not ?12: a column
// added here needs its number, its place in `params_of` and the array size of 13 changed together.
// OR IGNORE makes SQLite pass over a row that breaks a uniqueness constraint instead of failing
// the statement.
constexpr std::string_view rows_insert =
    "INSERT OR IGNORE INTO dds_transactions (date, direction, amount, account_id, to_account_id, category_id, "
    "counterparty_id, description, payment_status, expected_date, source, import_hash, doc_number, raw_ref_sha) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'import_xlsx', ?11, ?12, ?13)";

// One hash per row at the row's own index; the preview and the inserts both pair `hashes[i]` with
// `rows[i]`.
std::vector<std::string> hashes_of(std::span<const DdsImportRow> rows) {
  std::vector<std::string> hashes;
  hashes.reserve(rows.size());
  for (const DdsImportRow& row : rows) hashes.push_back(dds_import_hash(row));
  return hashes;
}

// Points into `preview` itself, so the caller adds in place. Null means a direction that has no
// sum, and the caller must test for it.
double* sum_of(DdsImportRowsPreview& preview, std::string_view direction) {
  if (direction == "income") return &preview.income_total;
  if (direction == "expense") return &preview.expense_total;
  if (direction == "transfer") return &preview.transfer_total;
  return nullptr;
}

// The automatic snapshot of the vault as it was before the import. Its copy is taken first, under
// its own hold of the lock; compressing it, which takes longer than the inserts themselves, runs
// beside them, and the inserts are committed only once the snapshot is complete.
class SnapshotBeforeImport {
 public:
  explicit SnapshotBeforeImport(app::AppState& state) : state_(state) {}

  // The copy, then its compression started on a thread of its own.
  std::expected<void, std::string> start() {
    // Carries the copy or its error out of the callback, whose own return type has room only for a
    // database error. The empty error is a placeholder that stands until the callback has run.
    std::expected<vault::SnapshotCopy, std::string> copy = std::unexpected(std::string{});
    auto held = state_.db->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      auto taken = vault::copy_for_auto_snapshot(connection, state_.vault_root, "pre_dds_import", APP_VERSION);
      copy = taken ? std::expected<vault::SnapshotCopy, std::string>(std::move(*taken))
                   : std::unexpected(std::string(snapshot_failed_prefix) + taken.error().message());
      return {};
    });
    // The connection's error is tested first: when the callback never ran, `copy` still holds the
    // empty placeholder, and the user would get a blank message.
    if (!held) return std::unexpected(std::move(held.error().message));
    if (!copy) return std::unexpected(std::move(copy.error()));
    // The thread owns its root path and its copy, so it shares no state with the inserts running
    // meanwhile. `launch::async` forces a real thread; the default policy could put the work off
    // until `get`. A future made by `std::async` also blocks in its destructor, so this object
    // cannot go away while the compression is running.
    compressing_ = std::async(std::launch::async, [root = state_.vault_root, copy = std::move(*copy)]() mutable {
      return vault::complete_snapshot(root, std::move(copy));
    });
    return {};
  }

  // Waits for the compression; its failure, as the error that rolls the inserts back.
  std::expected<void, sqlite::Error> wait() {
    // `get` may be called once only on a future, yet `wait` runs twice in a normal import, from
    // `before_commit` and from `finish`. The first call stores the outcome and the second reads
    // it. `start` must have succeeded before, or there is no future to read.
    if (!outcome_) outcome_ = compressing_.get();
    if (!*outcome_) return std::unexpected(sqlite::Error{.message = failure()});
    return {};
  }

  // After the inserts: the snapshot's `_meta` entries and the retention run, or why it failed.
  std::expected<void, std::string> finish() {
    // Waits again because the inserts may have failed before they reached `before_commit`; in that
    // case this is the first wait. After it `outcome_` is set, and past this line it holds a
    // value, which the two dereferences below rely on.
    if (!wait()) return std::unexpected(failure());
    (void)state_.db->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      vault::note_snapshot_taken(connection, **outcome_);
      return {};
    });
    // Outside the callback, so this does not run under the hold of the lock taken for the `_meta`
    // entries.
    vault::retain_after_auto_snapshot(state_.vault_root, **outcome_);
    return {};
  }

 private:
  // Valid only when `outcome_` is set and holds an error; both callers have checked that through
  // `wait`.
  std::string failure() const { return std::string(snapshot_failed_prefix) + outcome_->error().message(); }

  app::AppState& state_;
  std::future<std::expected<std::string, vault::VaultError>> compressing_;
  // Empty until the first `wait`, then unchanged.
  std::optional<std::expected<std::string, vault::VaultError>> outcome_;
};

}  // namespace

std::expected<DdsImportRowsPreview, sqlite::Error> preview_import_rows(db::Database& database,
                                                                       std::span<const DdsImportRow> rows) {
  const std::vector<std::string> hashes = hashes_of(rows);
  auto existing = find_existing_import_hashes(database, hashes);
  if (!existing) return std::unexpected(existing.error());
  DdsImportRowsPreview preview;
  preview.total = static_cast<std::int64_t>(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Compares with the journal only, not with the other rows of the list: two equal rows that the
    // journal lacks are both counted as new.
    const bool duplicate = existing->contains(hashes[i]);
    preview.duplicate_flags.push_back(duplicate);
    ++(duplicate ? preview.duplicate_count : preview.new_count);
    // Takes the amount with its sign as received. Rows of income 100 (new), income 50 (duplicate)
    // and a direction "other" 7 (new) give total 3, new_count 2, duplicate_count 1 and
    // income_total 150; the 7 is in no sum.
    if (double* sum = sum_of(preview, rows[i].direction)) *sum += rows[i].amount;
  }
  return preview;
}

std::expected<ImportCounts, sqlite::Error> commit_import_rows(
    db::Database& database, std::span<const DdsImportRow> rows, const std::optional<std::string>& raw_ref_sha,
    const std::function<std::expected<void, sqlite::Error>()>& before_commit) {
  const std::vector<std::string> hashes = hashes_of(rows);
  // Values in the order of ?1 to ?13 in `rows_insert`. It captures by reference, so `rows`,
  // `hashes` and `raw_ref_sha` must outlive the call it is passed to.
  const auto params_of = [&](std::size_t i) {
    const DdsImportRow& row = rows[i];
    return std::array<sqlite::Param, 13>{
        row.date,        row.direction,     row.amount,         row.account_id,     row.to_account_id,
        row.category_id, row.counterparty_id, row.description,  row.payment_status, row.expected_date,
        hashes[i],       row.doc_number,    raw_ref_sha,
    };
  };
  return insert_new_rows(database, rows_insert, hashes, params_of, before_commit);
}

std::expected<DdsImportRowsPreview, std::string> dds_preview_import_rows(std::vector<DdsImportRow> rows,
                                                                        app::AppState& state) {
  return db::with_error_text(preview_import_rows(*state.db, rows), preview_error_prefix);
}

std::expected<DdsCommitResult, std::string> dds_commit_import_rows(std::vector<DdsImportRow> rows,
                                                                   std::vector<std::uint8_t> file_bytes,
                                                                   std::string file_name, app::AppState& state) {
  console::err_line(fmt::format("📥 DDS Excel import: file='{}', {} rows", file_name, rows.size()));
  const RawCopy copy{"dds_import_xlsx", R"({"kind":"dds_xlsx"})", spreadsheet_content_type};
  // A view of the bytes without copying them; `file_bytes` has to stay untouched while it is in
  // use.
  const std::string_view body(reinterpret_cast<const char*>(file_bytes.data()), file_bytes.size());
  auto raw_ref_sha = keep_raw_copy(state, copy, body, "⚠️  raw_store::put (dds xlsx) fail: ");
  // Two levels: the outer one fails only when the connection could not be had, while a failed put
  // leaves the inner optional empty and the import continues.
  if (!raw_ref_sha) return std::unexpected(std::move(raw_ref_sha.error()));
  SnapshotBeforeImport snapshot(state);
  if (auto started = snapshot.start(); !started) return std::unexpected(std::move(started.error()));
  auto counts = commit_import_rows(*state.db, rows, *raw_ref_sha, [&] { return snapshot.wait(); });
  // Tested before `counts` on purpose. A failed compression also shows up in `counts`, as the
  // error that rolled the inserts back; answering from here gives the snapshot's message without
  // the import prefix in front. A failure of the inserts alone passes this line and is answered by
  // the next.
  if (auto finished = snapshot.finish(); !finished) return std::unexpected(std::move(finished.error()));
  if (!counts) return std::unexpected(db::prefixed_error(db::import_error_prefix, counts.error()));
  return DdsCommitResult{counts->inserted, counts->skipped, static_cast<std::int64_t>(rows.size()),
                         std::move(*raw_ref_sha)};
}

}  // namespace quillon::ledger

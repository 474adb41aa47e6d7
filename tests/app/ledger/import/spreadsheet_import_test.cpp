// The spreadsheet row commands: the preview's flags and sums, the commit with its raw copy and
// snapshot, duplicates, and that a refused call inserts nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ledger/import/spreadsheet_import.h"
#include "core/console.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/row.h"
#include "core/hash/sha256.h"
#include "tests/app/commands/command_test_support.h"
#include "tests/app/ledger/statement_fixtures.h"
#include "vault/raw_store/raw_blob.h"
#include "vault/snapshots/zstd_stream.h"

namespace quillon::ledger {
namespace {

using test::json_byte_array;
using test::statement_fixture;

// The JSON array is inserted as it stands as the value of the rows argument.
constexpr std::string_view rent_row =
    R"([{"date":"2024-03-01","direction":"expense","amount":1500,"account_id":3,"description":"Аренда"}])";

class SpreadsheetImport : public app::test::CommandTest {
 protected:
  void SetUp() override { state().vault_root = path().parent_path(); }

  // Returns the raw answer because several tests look at refusals. The file name is placed in the
  // JSON without escaping, so it must not contain quotes or backslashes.
  webview::Answer commit(std::string_view rows, std::string_view bytes = "", std::string_view name = "x.xlsx") {
    return invoke("dds_commit_import_rows", R"({"rows":)" + std::string(rows) + R"(,"fileBytes":)" +
                                                json_byte_array(bytes) + R"(,"fileName":")" + std::string(name) + "\"}");
  }
  // Counts every entry with the import's prefix, whatever its ending, so an uncompressed copy left
  // beside the compressed one would raise the number.
  std::int64_t snapshot_count() {
    const auto folder = path().parent_path() / "snapshots";
    // The folder may not exist before the first snapshot, and iterating over a missing folder
    // would throw.
    if (!std::filesystem::is_directory(folder)) return 0;
    std::int64_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      count += entry.path().filename().string().starts_with("auto_pre_dds_import_");
    }
    return count;
  }
};

TEST_F(SpreadsheetImport, PreviewsFlagsAndSumsByExactDirection) {
  EXPECT_EQ(ok("dds_preview_import_rows", R"({"rows":)" + std::string(rent_row) + "}"),
            R"({"total":1,"new_count":1,"duplicate_count":0,"duplicate_flags":[false],"income_total":0.0,)"
            R"("expense_total":1500.0,"transfer_total":0.0})");
  // A direction has to match exactly to be summed. "Income" with 7 and "tax" with 5 count among
  // the four new rows but enter no sum, so the income is 2.0. The preview also takes "d" as a
  // date.
  EXPECT_EQ(ok("dds_preview_import_rows",
               R"({"rows":[{"date":"d","direction":"tax","amount":5},{"date":"d","direction":"Income","amount":7},)"
               R"({"date":"d","direction":"income","amount":2},{"date":"d","direction":"transfer","amount":3}]})"),
            R"({"total":4,"new_count":4,"duplicate_count":0,"duplicate_flags":[false,false,false,false],)"
            R"("income_total":2.0,"expense_total":0.0,"transfer_total":3.0})");
  EXPECT_EQ(ok("dds_preview_import_rows", R"({"rows":[]})"),
            R"({"total":0,"new_count":0,"duplicate_count":0,"duplicate_flags":[],"income_total":0.0,)"
            R"("expense_total":0.0,"transfer_total":0.0})");
}

TEST_F(SpreadsheetImport, CommitsNewRowsAfterTheRawCopyAndASnapshot) {
  // The capture has to be in place before the commit, or the line the import logs would be missed.
  const console::Capture capture;
  const auto first = commit(rent_row);
  ASSERT_TRUE(first.ok) << first.body;
  // No file bytes were sent, so the reference is the hash of the endpoint and the parameters
  // alone, put together as in the test of the spreadsheet's key below.
  EXPECT_EQ(first.body, R"({"inserted":1,"skipped":0,"total":1,)"
                        R"("raw_ref_sha":"28d73405039cc1df82073820a04b5a73e4a20770966941bd7734467885b5a72e"})");
  EXPECT_EQ(capture.lines(console::Stream::err),
            std::vector<std::string>{"📥 DDS Excel import: file='x.xlsx', 1 rows"});
  EXPECT_EQ(rows("SELECT import_hash, source, payment_status, description, raw_ref_sha FROM dds_transactions"),
            std::vector<std::string>{"e5a1ea438b123194d448f83ded7cea40149d30867927c993de999d91de1ce413|import_xlsx|"
                                     "paid|Аренда|28d73405039cc1df82073820a04b5a73e4a20770966941bd7734467885b5a72e"});
  EXPECT_EQ(rows("SELECT endpoint, params_json, content_type FROM raw_index"),
            std::vector<std::string>{R"(dds_import_xlsx|{"kind":"dds_xlsx"}|)"
                                     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"});
  EXPECT_EQ(snapshot_count(), 1);

  // The same row again has the same import hash and is skipped. The snapshot is taken all the
  // same, so there are now two.
  const auto again = commit(rent_row);
  EXPECT_TRUE(again.body.starts_with(R"({"inserted":0,"skipped":1,"total":1,)")) << again.body;
  EXPECT_EQ(snapshot_count(), 2);
}

// The snapshot is compressed while the rows are inserted: it must still hold the journal as it was
// before the import, be listed, and leave no uncompressed copy behind.
TEST_F(SpreadsheetImport, TheSnapshotHoldsTheJournalBeforeTheImport) {
  ASSERT_TRUE(commit(rent_row).ok);
  const auto folder = path().parent_path() / "snapshots";
  // The vault records the id of its last snapshot, and the file names are built from it.
  const std::string id = rows("SELECT value FROM _meta WHERE key = 'last_snapshot_id'").at(0);
  ASSERT_TRUE(id.starts_with("auto_pre_dds_import_")) << id;
  // Only the compressed file may remain. The test unpacks it under another name to open it as a
  // database.
  EXPECT_FALSE(std::filesystem::exists(folder / (id + ".db")));
  const auto copy = folder / "restored.db";
  ASSERT_TRUE(vault::decompress_file(folder / (id + ".db.zst"), copy));
  auto restored = sqlite::Connection::open(copy.string(), sqlite::default_open_flags, std::chrono::milliseconds(0));
  ASSERT_TRUE(restored);
  // The copy has no transactions while the live journal has one, so the snapshot shows the state
  // before the insert even though the insert is already done.
  EXPECT_EQ(restored->query_one("SELECT count(*) FROM dds_transactions", {}, sqlite::first_column<std::int64_t>), 0);
  EXPECT_EQ(integer("SELECT count(*) FROM dds_transactions"), 1);
}

// Whatever fails before the commit (the snapshot's compression) takes every row of the import back.
TEST_F(SpreadsheetImport, AFailureBeforeTheCommitInsertsNothing) {
  const std::vector<DdsImportRow> rows{{"2024-03-01", "expense", 1500, "Аренда", 3}, {"2024-03-02", "income", 7, "", 3}};
  // Calls the import function directly to replace its final step with one that fails. By then both
  // rows have been inserted in the open transaction, and the step's error has to undo them and
  // reach the caller unchanged.
  const auto failed = commit_import_rows(*state().db, rows, std::nullopt, [] {
    return std::expected<void, sqlite::Error>(std::unexpected(sqlite::Error{.message = "snapshot failed"}));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "snapshot failed");
  EXPECT_EQ(integer("SELECT count(*) FROM dds_transactions"), 0);
}

TEST_F(SpreadsheetImport, KeepsTheSpreadsheetUnderOneKeyWhateverItsName) {
  const std::string file = statement_fixture("ledger.xlsx");
  // No rows are sent, yet the spreadsheet itself is still stored and its reference returned.
  const auto first = commit("[]", file, "ДДС март.xlsx");
  const auto second = commit("[]", file, "другое имя.xlsx");
  // The key hashes the endpoint, the parameters and the file's bytes in a row. The file name is
  // not part of it, so both commits answer the same reference.
  const std::string sha = hash::sha256_hex(std::string("dds_import_xlsx") + R"({"kind":"dds_xlsx"})" + file);
  EXPECT_EQ(first.body, R"({"inserted":0,"skipped":0,"total":0,"raw_ref_sha":")" + sha + "\"}");
  EXPECT_EQ(second.body, first.body);
  // One entry in the index shows that the second commit did not store the file again, and the size
  // is that of the original bytes.
  EXPECT_EQ(rows("SELECT size_bytes FROM raw_index"), std::vector<std::string>{std::to_string(file.size())});
  EXPECT_EQ(vault::read_raw_blob(state().vault_root, sha), file);
}

TEST_F(SpreadsheetImport, HashesAmountsTiesToEvenAndKeepsUnequalRowsApart) {
  // 10.125 is exactly 10 + 1/8 in binary, so it is a true tie between 10.12 and 10.13, and
  // rounding to even gives 10.12. The first two rows are equal, share one hash and are stored
  // once. The third differs only in its account and is kept.
  ASSERT_TRUE(commit(R"([{"date":"2024-03-01","direction":"income","amount":10.125},)"
                     R"({"date":"2024-03-01","direction":"income","amount":10.125},)"
                     R"({"date":"2024-03-01","direction":"income","amount":10.125,"account_id":1}])").ok);
  EXPECT_EQ(rows("SELECT import_hash FROM dds_transactions ORDER BY id"),
            (std::vector<std::string>{hash::sha256_hex("2024-03-01|income|10.12||||"),
                                      hash::sha256_hex("2024-03-01|income|10.12|1|||")}));
}

// The inserts run with a larger page cache; the connection must get its own size back, or it would
// keep that memory for good.
TEST_F(SpreadsheetImport, LeavesTheConnectionsPageCacheAsItWas) {
  const std::int64_t own_size = integer("PRAGMA cache_size");
  ASSERT_TRUE(commit(rent_row).ok);
  EXPECT_EQ(integer("PRAGMA cache_size"), own_size);
  // The unknown category makes the insert fail after the cache was enlarged, so the old size has
  // to come back on the failing path as well.
  EXPECT_FALSE(commit(R"([{"date":"d","direction":"income","amount":2,"category_id":9999}])").ok);
  EXPECT_EQ(integer("PRAGMA cache_size"), own_size);
}

TEST_F(SpreadsheetImport, ARefusedCommitInsertsNothing) {
  // The third row has no date, so the call is refused while its arguments are read, before the raw
  // copy or a snapshot is made.
  const auto missing_date = commit(R"([{"date":"d","direction":"income","amount":1},)"
                                   R"({"date":"d","direction":"income","amount":2},{"direction":"income","amount":3}])");
  EXPECT_EQ(missing_date.body, "invalid args `rows` for command `dds_commit_import_rows`: missing field `date`");
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index"), 0);
  EXPECT_EQ(snapshot_count(), 0);

  // The first row is valid and the second is refused by the table. The journal still ends up
  // empty, so the rows go in together or not at all.
  const auto foreign_key = commit(R"([{"date":"d","direction":"income","amount":1},)"
                                  R"({"date":"d","direction":"income","amount":2,"category_id":9999}])");
  EXPECT_EQ(foreign_key.body, "Ошибка импорта: FOREIGN KEY constraint failed");
  EXPECT_EQ(integer("SELECT count(*) FROM dds_transactions"), 0);

  std::filesystem::remove_all(path().parent_path() / "snapshots");
  // A plain file now has the folder's name, so no snapshot can be written. The old folder had to
  // go first, because an earlier commit may have created it.
  std::ofstream(path().parent_path() / "snapshots") << "not a folder";
  const auto no_snapshot = commit(rent_row, "bytes");
  // Only the beginning is compared, since the rest of the message comes from the underlying error.
  EXPECT_TRUE(no_snapshot.body.starts_with("Не удалось создать резервную копию перед импортом: ")) << no_snapshot.body;
  EXPECT_EQ(integer("SELECT count(*) FROM dds_transactions"), 0);

  // This comes last because a poisoned lock makes the command answer with this sentence instead of
  // doing its work.
  poison_lock();
  EXPECT_EQ(commit(rent_row).body, "db mutex poisoned");
}

}  // namespace
}  // namespace quillon::ledger

// Taking manual and automatic snapshots.

#include <regex>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "core/console.h"
#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/meta.h"
#include "vault/snapshots/snapshot_index.h"
#include "vault/snapshots/snapshot_store.h"
#include "vault/snapshots/zstd_stream.h"

namespace quillon::vault::test {
namespace {

// Starts each test with a database at version 13; the tests open their own connections to it.
class SnapshotCreateTest : public VaultTest {
 protected:
  void SetUp() override { put_database(13); }

  // The decoded snapshot as a database file of its own.
  sqlite::Connection open_decoded(std::string_view id) {
    // The copy lies directly in the vault's root, apart from the snapshots, and a further call
    // overwrites it.
    const fs::path copy = root() / "decoded.db";
    testing::write_text(copy, zstd_decoded(snapshots() / (std::string(id) + ".db.zst")));
    return open_plain(copy);
  }
};

TEST_F(SnapshotCreateTest, ManualSnapshotIsAFullCompressedCopyListedInTheIndex) {
  auto connection = connect();
  auto id = create_manual_snapshot(connection, root(), "перед чисткой", "0.1.0");
  ASSERT_TRUE(id) << id.error().message();
  EXPECT_EQ(*id, "manual_" + std::string(stamp));
  const fs::path file = snapshots() / (*id + ".db.zst");
  const std::string decoded = zstd_decoded(file);
  ASSERT_FALSE(decoded.empty());
  // The uncompressed copy is an intermediate step and must be gone once the compressed file
  // exists.
  EXPECT_FALSE(fs::exists(snapshots() / (*id + ".db")));

  auto copy = open_decoded(*id);
  // Opening the decoded bytes as a database shows that the copy is complete and consistent, not
  // just that it decompresses.
  EXPECT_EQ(text_of(copy, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(integer_of(copy, "PRAGMA user_version"), 13);

  // The index is compared as text, so its indentation and key order are fixed as well. The two
  // sizes are taken from the files: the length of the decoded database and the size of the
  // compressed file.
  EXPECT_EQ(index_text(), "{\n  \"snapshots\": [\n    {\n"
                          "      \"id\": \"" + *id + "\",\n"
                          "      \"file\": \"" + *id + ".db.zst\",\n"
                          "      \"reason\": \"manual\",\n"
                          "      \"schema_version\": 13,\n"
                          "      \"created_at\": \"2025-03-01T08:15:42Z\",\n"
                          "      \"app_version\": \"0.1.0\",\n"
                          "      \"size_bytes\": " + std::to_string(decoded.size()) + ",\n"
                          "      \"compressed_bytes\": " + std::to_string(fs::file_size(file)) + ",\n"
                          "      \"note\": \"перед чисткой\",\n"
                          "      \"integrity_verified_at\": null,\n"
                          "      \"integrity_ok\": null\n"
                          "    }\n  ]\n}");
  // The snapshot also records itself in the live database. The time there ends in +00:00, while
  // the index writes the same instant with Z.
  EXPECT_EQ(meta_get(connection, "last_snapshot_id").value(), *id);
  EXPECT_EQ(meta_get(connection, "last_snapshot_at").value(), "2025-03-01T08:15:42+00:00");
}

TEST_F(SnapshotCreateTest, CopyIncludesWhatOnlyTheWriteAheadLogHolds) {
  auto connection = connect();
  // In WAL mode, committed rows may still be in the log and not in the main file. The connection
  // stays open, so closing it does not fold the log back, and a plain copy of the main file could
  // miss the new table.
  run_sql(connection, "PRAGMA journal_mode = WAL; CREATE TABLE fresh (v INTEGER); INSERT INTO fresh VALUES (7);");
  auto id = create_manual_snapshot(connection, root(), std::nullopt, "0.1.0");
  ASSERT_TRUE(id) << id.error().message();
  auto copy = open_decoded(*id);
  EXPECT_EQ(integer_of(copy, "SELECT v FROM fresh"), 7);
  // The live connection stays usable.
  EXPECT_EQ(integer_of(connection, "SELECT count(*) FROM fresh"), 1);
}

// Compression runs in jobs of a few megabytes on worker threads: a database of several jobs must
// come back whole and in order through the decoder that restores use.
TEST_F(SnapshotCreateTest, ADatabaseOfSeveralCompressionJobsDecodesWhole) {
  auto connection = connect();
  // 12000 rows of 1000 random bytes make about 12 MB. Random data hardly shrinks, and the amount
  // is enough to fill several jobs.
  run_sql(connection, "CREATE TABLE bulk (b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                      "WHERE i < 12000) INSERT INTO bulk SELECT randomblob(1000) FROM n;");
  auto id = create_manual_snapshot(connection, root(), std::nullopt, "0.1.0");
  ASSERT_TRUE(id) << id.error().message();
  const fs::path copy_path = root() / "decoded.db";
  // Uses the decoder that restores use, where the other tests go through the test's own helper.
  ASSERT_TRUE(decompress_file(snapshots() / (*id + ".db.zst"), copy_path));
  auto copy = open_plain(copy_path);
  EXPECT_EQ(text_of(copy, "PRAGMA integrity_check"), "ok");
  // Joins the row count with the contents of rows 1, 6000 and 12000, that is, the start, middle
  // and end of the table. For each, CASE gives null for the other rows, so max() returns that one
  // blob. Jobs put together in the wrong order would change the result.
  const std::string_view sample = "SELECT count(*) || ':' || hex(max(CASE rowid WHEN 1 THEN b END)) || "
                                  "hex(max(CASE rowid WHEN 6000 THEN b END)) || hex(max(CASE rowid WHEN 12000 THEN b "
                                  "END)) FROM bulk";
  EXPECT_EQ(text_of(copy, sample), text_of(connection, sample));
}

TEST_F(SnapshotCreateTest, SnapshotsOfOneSecondGetNumberedIdsAndKeepEveryFile) {
  auto connection = connect();
  // The clock does not move during this test, so all ids share one stamp and have to differ by a
  // number.
  const auto first = create_manual_snapshot(connection, root(), std::nullopt, "0.1.0");
  const auto second = create_manual_snapshot(connection, root(), std::nullopt, "0.1.0");
  // A stray file of a failed creation also takes its id.
  testing::write_text(snapshots() / ("manual_" + std::string(stamp) + "_3.db.zst"), "stray");
  const auto fourth = create_manual_snapshot(connection, root(), std::nullopt, "0.1.0");
  ASSERT_TRUE(first && second && fourth);
  const std::string base = "manual_" + std::string(stamp);
  // The first id has no number, the second gets _2, the stray file occupies _3, and so the next
  // creation moves on to _4.
  EXPECT_EQ(*first, base);
  EXPECT_EQ(*second, base + "_2");
  EXPECT_EQ(*fourth, base + "_4");
  for (const auto& id : {*first, *second, *fourth}) EXPECT_FALSE(zstd_decoded(snapshots() / (id + ".db.zst")).empty()) << id;
  auto index = load_snapshot_index(root());
  ASSERT_TRUE(index);
  // The stray file is on disk but was never listed, so the index holds three entries.
  ASSERT_EQ(index->snapshots.size(), 3u);
  EXPECT_EQ(index->snapshots[1].id, base + "_2");
  EXPECT_EQ(index->snapshots[1].file, base + "_2.db.zst");
}

TEST_F(SnapshotCreateTest, AutomaticSnapshotCarriesItsReasonAndNoNote) {
  auto connection = connect();
  const auto first = create_auto(connection, root(), "pre_import", "0.1.0");
  // The reason is part of the id, so two automatic snapshots of the same second need no number
  // when their reasons differ.
  const auto second = create_auto(connection, root(), "pre_materialize", "0.1.0");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, "auto_pre_import_" + std::string(stamp));
  EXPECT_EQ(*second, "auto_pre_materialize_" + std::string(stamp));
  auto index = load_snapshot_index(root());
  ASSERT_TRUE(index);
  const SnapshotEntry* entry = find_snapshot(*index, *first);
  ASSERT_NE(entry, nullptr);
  // The id joins "auto" and the reason with an underscore, while the entry's reason field uses a
  // colon.
  EXPECT_EQ(entry->reason, "auto:pre_import");
  EXPECT_FALSE(entry->note);
}

TEST_F(SnapshotCreateTest, FailedRetentionAfterAnAutomaticSnapshotIsOnlyReported) {
  // Five earlier automatic snapshots and the new one are one too many; the oldest one's file is a
  // folder with something inside, which cannot be removed as a file.
  write_index(automatic_entries_index("auto_old_", 5));
  // The inner folder is what makes the removal fail, since an empty folder could still be removed.
  fs::create_directories(snapshots() / "auto_old_0.db.zst" / "inside");

  // Capturing has to begin before the snapshot is taken, or the message would be missed.
  console::Capture capture;
  auto connection = connect();
  auto id = create_auto(connection, root(), "pre_import", "0.1.0");
  ASSERT_TRUE(id) << id.error().message();
  const auto lines = capture.lines(console::Stream::err);
  ASSERT_EQ(lines.size(), 1u);
  // The creation succeeds, and the failed cleanup appears as one line on the error stream, naming
  // the new snapshot and the path that could not be removed.
  EXPECT_TRUE(lines[0].starts_with("snapshot::create_auto: gc failed after creating " + *id + ": IO error at " +
                                   (snapshots() / "auto_old_0.db.zst").native() + ": "))
      << lines[0];
  auto index = load_snapshot_index(root());
  ASSERT_TRUE(index);
  // The new snapshot must stay listed even though the cleanup after it failed.
  EXPECT_NE(find_snapshot(*index, *id), nullptr);
}

// A disk that fills up half way through the compression: the write error is the creation's error,
// and neither a snapshot file, nor its partial stream, nor the copy remains.
TEST_F(SnapshotCreateTest, CompressionFailingHalfWayLeavesNoSnapshotFile) {
  auto connection = connect();
  // 1000 rows of 1000 random bytes come to about 1 MB and hardly compress, so the stream is sure
  // to exceed the limit of 200000 bytes set below.
  run_sql(connection, "CREATE TABLE bulk (b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                      "WHERE i < 1000) INSERT INTO bulk SELECT randomblob(1000) FROM n;");
  // The copy is made before the limit applies, because it is larger than the limit itself and
  // would otherwise fail first.
  auto copy = copy_for_auto_snapshot(connection, root(), "pre_import", "0.1.0");
  ASSERT_TRUE(copy) << copy.error().message();
  // Taken now, because the copy is moved into the next call.
  const std::string id = copy->entry.id;

  bool step_reached = false;
  std::expected<std::string, VaultError> completed;
  {
    // The limit lasts for this block only, so the checks that follow run without it.
    const FileSizeLimit full_disk(200000);
    completed = complete_snapshot(root(), std::move(*copy), {.reached = [&](SnapshotStep) { step_reached = true; }});
  }
  ASSERT_FALSE(completed);
  // The error names the snapshot's final path, although the stream is written under its .tmp name.
  EXPECT_EQ(completed.error().message(), "IO error at " + (snapshots() / (id + ".db.zst")).native() + ": File too large");
  // The first step is reported once compression is done, so a failure during compression must not
  // reach the callback.
  EXPECT_FALSE(step_reached);
  for (const std::string& name : {id + ".db.zst", id + ".db.zst.tmp", id + ".db"}) {
    EXPECT_FALSE(fs::exists(snapshots() / name)) << name;
  }
  // An entry in the index would point to a snapshot that does not exist.
  EXPECT_TRUE(load_snapshot_index(root())->snapshots.empty());
}

// The stream is whole under its `.tmp` name before it takes the snapshot's name, and listed only
// once it has that name.
TEST_F(SnapshotCreateTest, TheStreamTakesTheSnapshotsNameOnlyOnceWhole) {
  auto connection = connect();
  auto copy = copy_for_auto_snapshot(connection, root(), "pre_import", "0.1.0");
  ASSERT_TRUE(copy) << copy.error().message();
  const fs::path file = snapshots() / copy->entry.file;
  std::vector<std::string> seen;
  // The callback looks at the disk in the middle of the creation, at each reported step, and notes
  // what a creation cut off at that point would leave behind.
  auto completed = complete_snapshot(root(), std::move(*copy), {.reached = [&](SnapshotStep step) {
    // Decoding the .tmp file, rather than testing that it exists, shows that the stream is already
    // complete at this point.
    const bool whole_tmp = !zstd_decoded(file.native() + ".tmp").empty();
    const bool listed = !load_snapshot_index(root())->snapshots.empty();
    seen.push_back(fmt::format("{} tmp:{} file:{} listed:{}", step == SnapshotStep::compressed ? "compressed" : "in_place",
                               whole_tmp, fs::exists(file), listed));
  }});
  ASSERT_TRUE(completed) << completed.error().message();
  // At neither step is the snapshot listed. A creation cut off between the rename and the listing
  // therefore leaves a complete file without an entry, not an entry without a file.
  EXPECT_EQ(seen, (std::vector<std::string>{"compressed tmp:true file:false listed:false",
                                            "in_place tmp:false file:true listed:false"}));
  EXPECT_FALSE(zstd_decoded(file).empty());
}

// What cut creations left goes before the next snapshot; a complete unlisted snapshot file stays.
TEST_F(SnapshotCreateTest, LeftoversOfCutCreationsGoBeforeASnapshot) {
  // One leftover of each kind: an uncompressed copy, the journal SQLite keeps beside it, and a
  // compressed stream that was not finished.
  const std::vector<std::string> leftovers = {"auto_pre_import_20250228T101010.db",
                                              "auto_pre_import_20250228T101010.db-journal",
                                              "manual_20250228T090000.db.zst.tmp"};
  fs::create_directories(snapshots());
  for (const std::string& name : leftovers) testing::write_text(snapshots() / name, "cut");
  // This file has the final name and holds a real zstd frame, so it must survive although no index
  // lists it. All these names carry a date before the test clock's, so none of them takes the new
  // snapshot's id.
  testing::write_text(snapshots() / "manual_20250228T080000.db.zst", zstd_encoded("complete"));
  auto connection = connect();
  auto id = create_manual_snapshot(connection, root(), std::nullopt, "0.1.0");
  ASSERT_TRUE(id) << id.error().message();
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(snapshots() / name)) << name;
  // The content is compared too, so a file that was replaced or cut short would not pass.
  EXPECT_EQ(zstd_decoded(snapshots() / "manual_20250228T080000.db.zst"), "complete");
  EXPECT_FALSE(zstd_decoded(snapshots() / (*id + ".db.zst")).empty());
}

// Repeats the manual snapshot in a vault whose path contains an apostrophe, which would end a
// quoted SQL string early if the path were pasted in as it is.
class ApostropheVaultTest : public VaultTest {
 protected:
  ApostropheVaultTest() : VaultTest("O'Brien") {}
};

TEST_F(ApostropheVaultTest, FolderWithAnApostropheSnapshotsNormally) {
  put_database(13);
  auto connection = connect();
  auto id = create_manual_snapshot(connection, root(), std::nullopt, "0.1.0");
  ASSERT_TRUE(id) << id.error().message();
  // A file that decodes to something shows that the copy was really written under this path, not
  // just that an id came back.
  EXPECT_FALSE(zstd_decoded(snapshots() / (*id + ".db.zst")).empty());
}

}  // namespace
}  // namespace quillon::vault::test

// Retention runs and deleting one snapshot; they touch only the snapshots folder.

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/snapshots/snapshot_index.h"
#include "vault/snapshots/snapshot_restore.h"
#include "vault/snapshots/snapshot_store.h"

namespace quillon::vault::test {
namespace {

// The helpers share no index object: each loads index.json, changes it and saves it back. An index
// a test loaded itself therefore goes stale at the next add, and saving it afterwards would drop
// what add wrote.
class SnapshotGcTest : public VaultTest {
 protected:
  // An entry `minutes` after 08:00 with a file of `bytes` bytes (unless `with_file` is false).
  void add(const std::string& id, int minutes, std::uint64_t bytes, bool with_file = true) {
    // size_bytes is four times compressed_bytes so that the totals show which one retention
    // counts: five kept entries of 100 must give 500, not 2000.
    SnapshotEntry entry{
        .id = id,
        .file = id + ".db.zst",
        .reason = id.starts_with("auto_") ? "auto:x" : "manual",
        .schema_version = 13,
        .created_at = *time::parse_rfc3339("2025-03-01T08:00:00Z") + std::chrono::minutes(minutes),
        .app_version = "0.1.0",
        .size_bytes = bytes * 4,
        .compressed_bytes = bytes,
    };
    // The first add of a test runs before index.json exists, so this relies on a missing index
    // loading as an empty one.
    SnapshotIndex index = load_snapshot_index(root()).value();
    index.snapshots.push_back(entry);
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
    // calling test.
    ASSERT_TRUE(save_snapshot_index(root(), index));
    if (with_file) testing::write_text(snapshots() / entry.file, std::string(bytes, 'z'));
  }

  // A failed run returns its error text in place of the JSON, so the comparison in the test fails
  // and prints the cause.
  std::string gc_json(std::uint64_t max_auto, std::uint64_t max_total) {
    auto report = gc_snapshots(root(), max_auto, max_total);
    if (!report) return report.error().message();
    return json::write(*report).value();
  }

  // Ids come in the order of the file, unsorted, so comparisons also check that the surviving
  // entries keep their order.
  std::vector<std::string> listed_ids() {
    std::vector<std::string> ids;
    const SnapshotIndex index = load_snapshot_index(root()).value();
    for (const auto& entry : index.snapshots) ids.push_back(entry.id);
    return ids;
  }

  // Changes the entry at the end of the file, which is the one added most recently.
  void set_last_reason(std::string reason) {
    SnapshotIndex index = load_snapshot_index(root()).value();
    index.snapshots.back().reason = std::move(reason);
    ASSERT_TRUE(save_snapshot_index(root(), index));
  }
};

TEST_F(SnapshotGcTest, KeepsTheFiveNewestAutomaticSnapshots) {
  for (int minute = 1; minute <= 7; ++minute) add("auto_" + std::to_string(minute), minute, 100);
  // Seven entries of 100 bytes stay far below the size limit, so only the count decides: auto_3 to
  // auto_7 remain with 5 * 100 = 500 bytes. Entries over the count are reported newest first.
  EXPECT_EQ(gc_json(5, 2000000000),
            R"({"deleted":["auto_2","auto_1"],"kept_auto":5,"kept_manual":0,"total_size_bytes_after":500})");
  EXPECT_FALSE(fs::exists(snapshots() / "auto_1.db.zst"));
  EXPECT_FALSE(fs::exists(snapshots() / "auto_2.db.zst"));
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{"auto_3", "auto_4", "auto_5", "auto_6", "auto_7"}));
}

TEST_F(SnapshotGcTest, NoAutomaticSnapshotIsKeptWithACountOfZero) {
  add("auto_a", 1, 10);
  add("manual_a", 2, 10);
  add("auto_b", 3, 10);
  EXPECT_EQ(gc_json(0, 2000000000),
            R"({"deleted":["auto_b","auto_a"],"kept_auto":0,"kept_manual":1,"total_size_bytes_after":10})");
}

TEST_F(SnapshotGcTest, SizeLimitDropsTheOldestKeptAndNeverAManualSnapshot) {
  add("auto_a", 1, 100);
  add("auto_b", 2, 100);
  add("auto_c", 3, 100);
  // This manual entry is the oldest by time but the last in the file, so neither its age nor its
  // place may cost it.
  add("manual_a", 0, 150);
  // The total is 3 * 100 + 150 = 450. Dropping auto_a leaves 350, still above 300, and dropping
  // auto_b leaves 250, so auto_c stays. Deletions for size are reported oldest first.
  EXPECT_EQ(gc_json(5, 300),
            R"({"deleted":["auto_a","auto_b"],"kept_auto":1,"kept_manual":1,"total_size_bytes_after":250})");
  // Manual snapshots alone above the limit: every automatic one goes, every manual one stays.
  add("auto_d", 4, 1);
  add("manual_b", 5, 500);
  // 100 + 150 + 1 + 500 = 751 falls to 651 without auto_c and to 650 without auto_d. That is still
  // above 300, but no automatic entry is left to drop, and the run ends without an error.
  EXPECT_EQ(gc_json(5, 300),
            R"({"deleted":["auto_c","auto_d"],"kept_auto":0,"kept_manual":2,"total_size_bytes_after":650})");
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{"manual_a", "manual_b"}));
}

TEST_F(SnapshotGcTest, SizesSaturateInsteadOfWrappingAround) {
  add("auto_a", 1, 0, false);
  SnapshotIndex index = load_snapshot_index(root()).value();
  // The huge size exists only in the index, as no such file could be written.
  index.snapshots.back().compressed_bytes = UINT64_MAX;
  ASSERT_TRUE(save_snapshot_index(root(), index));
  add("manual_a", 2, 5);
  // A wrapped sum of UINT64_MAX + 5 would be 4, below the limit, and auto_a would stay. Held at
  // UINT64_MAX it is one above the limit. The 5 reported afterwards also shows that the remaining
  // total is not the capped sum minus the deleted size, which would be 0.
  EXPECT_EQ(gc_json(5, UINT64_MAX - 1),
            R"({"deleted":["auto_a"],"kept_auto":0,"kept_manual":1,"total_size_bytes_after":5})");
}

TEST_F(SnapshotGcTest, AutomaticEntryWithoutItsFileIsDeletedWithoutError) {
  add("auto_gone", 1, 100, false);
  add("auto_here", 2, 100);
  EXPECT_EQ(gc_json(1, 2000000000),
            R"({"deleted":["auto_gone"],"kept_auto":1,"kept_manual":0,"total_size_bytes_after":100})");
}

TEST_F(SnapshotGcTest, ClassificationFollowsTheIdNotTheReason) {
  add("Auto_x", 1, 10);
  add("autox", 2, 10);
  add("auto_x", 3, 10);
  // All three entries now have the reason "manual", so only the id can set auto_x apart from the
  // other two.
  set_last_reason("manual");
  EXPECT_EQ(gc_json(0, 2000000000),
            R"({"deleted":["auto_x"],"kept_auto":0,"kept_manual":2,"total_size_bytes_after":20})");
}

TEST_F(SnapshotGcTest, DeletionRemovesOneEntryAndItsFile) {
  add("manual_a", 1, 10);
  add("manual_b", 2, 10, false);
  add("manual_c", 3, 10);
  EXPECT_EQ(delete_snapshot(root(), "nope").error().message(), "Snapshot not found: nope");
  EXPECT_EQ(listed_ids().size(), 3u);
  ASSERT_TRUE(delete_snapshot(root(), "manual_b"));  // its file was already gone
  ASSERT_TRUE(delete_snapshot(root(), "manual_a"));
  EXPECT_FALSE(fs::exists(snapshots() / "manual_a.db.zst"));
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{"manual_c"}));
}

TEST_F(SnapshotGcTest, AnEntryNamingAPathOutsideTheFolderIsRefusedAndNothingIsTouched) {
  const fs::path outside = root() / "precious.txt";
  testing::write_text(outside, "keep");
  add("manual_ok", 1, 10);
  SnapshotIndex index = load_snapshot_index(root()).value();
  // Copying an element of the vector into itself is well defined for push_back, even when the
  // storage has to grow.
  index.snapshots.push_back(index.snapshots.front());
  index.snapshots.back().id = "manual_escape";
  index.snapshots.back().file = "../precious.txt";
  index.snapshots.push_back(index.snapshots.front());
  // This copy keeps the harmless file name of manual_ok; only its id climbs out of the folder, so
  // the id has to be checked as well.
  index.snapshots.back().id = "../manual_up";
  ASSERT_TRUE(save_snapshot_index(root(), index));

  for (const char* id : {"manual_escape", "../manual_up"}) {
    SCOPED_TRACE(id);
    // The three calls run from left to right, all before the first check in the loop body.
    for (const auto& error : {delete_snapshot(root(), id).error(), restore_snapshot(root(), id).error(),
                              verify_snapshot(root(), id).error()}) {
      EXPECT_TRUE(error.message().starts_with("Snapshot file is corrupt: index entry names a path outside snapshots"))
          << error.message();
    }
  }
  EXPECT_EQ(testing::read_text(outside), "keep");
  // A refused deletion keeps the entry too. The file of manual_ok must also survive, although the
  // entry "../manual_up" names it as its own.
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{"manual_ok", "manual_escape", "../manual_up"}));
  EXPECT_TRUE(fs::exists(snapshots() / "manual_ok.db.zst"));
}

}  // namespace
}  // namespace quillon::vault::test

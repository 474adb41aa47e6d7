// Reading and writing snapshots/index.json, listing and the automatic/manual split.

#include <gtest/gtest.h>

#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/snapshots/snapshot_index.h"
#include "vault/snapshots/snapshot_store.h"

namespace quillon::vault::test {
namespace {

// One index entry written by hand; `extra` goes in before the closing brace.
std::string entry_json(std::string_view id, std::string_view created_at, std::string_view extra = "") {
  // The file name is derived from the id. Nothing is escaped, so the arguments must be valid
  // inside JSON strings, and `extra` has to bring its own leading comma.
  return std::string(R"({"id":")") + std::string(id) + R"(","file":")" + std::string(id) +
         R"(.db.zst","reason":"manual","schema_version":13,"created_at":")" + std::string(created_at) +
         R"(","app_version":"0.1.0","size_bytes":10,"compressed_bytes":5)" + std::string(extra) + "}";
}

// Keeps the order of the entries, which the tests for sorting and partitioning depend on.
std::vector<std::string> ids_of(const std::vector<SnapshotEntry>& entries) {
  std::vector<std::string> ids;
  for (const auto& entry : entries) ids.push_back(entry.id);
  return ids;
}

class SnapshotIndexTest : public VaultTest {};

TEST_F(SnapshotIndexTest, MissingFolderListsNothingAndCreatesNothing) {
  auto listed = list_snapshots(root());
  ASSERT_TRUE(listed) << listed.error().message();
  EXPECT_TRUE(listed->empty());
  // Listing is a pure read: it must not create the snapshots folder as a side effect.
  EXPECT_FALSE(fs::exists(snapshots()));

  // An object without the "snapshots" key counts as an empty index, just like a missing file.
  write_index("{}");
  listed = list_snapshots(root());
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->empty());
}

TEST_F(SnapshotIndexTest, ZeroByteIndexIsDamagedForEveryOperationAndStaysAsItIs) {
  put_database(13);
  // An index that exists with zero bytes is not the same as a missing one: it is an error, since
  // treating it as empty would let the next save hide the damage.
  write_index("");
  auto connection = connect();
  // All four operations run before the first check. The deletion must report the JSON error and
  // not "Snapshot not found", so an unreadable index is never mistaken for one that lacks the id.
  const std::string failures[] = {
      list_snapshots(root()).error().message(),
      create_manual_snapshot(connection, root(), std::nullopt, "0.1.0").error().message(),
      gc_snapshots(root(), 5, 2000000000).error().message(),
      delete_snapshot(root(), "manual_x").error().message(),
  };
  for (const std::string& failure : failures) EXPECT_TRUE(failure.starts_with("JSON error: ")) << failure;
  // Still zero bytes, so none of the operations replaced the damaged index with a fresh one.
  EXPECT_EQ(fs::file_size(index_path()), 0u);
  // Nothing was written for the refused creation.
  EXPECT_FALSE(fs::exists(snapshots() / (std::string("manual_") + std::string(stamp) + ".db.zst")));
}

TEST_F(SnapshotIndexTest, EntryWithoutCreatedAtMakesTheWholeIndexUnreadable) {
  // One entry lacking a required key fails the whole load. Skipping just that entry would lose it
  // at the next save, because the index is written as a whole.
  write_index(R"({"snapshots":[{"id":"manual_a","file":"manual_a.db.zst","reason":"manual","schema_version":13,)"
              R"("app_version":"0.1.0","size_bytes":1,"compressed_bytes":1}]})");
  auto listed = list_snapshots(root());
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().message().starts_with("JSON error: "));
  EXPECT_NE(listed.error().message().find("created_at"), std::string::npos) << listed.error().message();
}

TEST_F(SnapshotIndexTest, OptionalKeysLoadAbsentAndAreWrittenAsNullWhileExtraKeysAreDropped) {
  // Unknown keys stand at both levels, one of them with nested values, so the reader has to skip
  // whole structures and not just plain values.
  write_index(R"({"snapshots":[)" + entry_json("manual_a", "2025-03-01T08:15:42Z", R"(,"extra":[1,{"x":2}])") +
              R"(],"other":true})");
  auto index = load_snapshot_index(root());
  ASSERT_TRUE(index) << index.error().message();
  ASSERT_EQ(index->snapshots.size(), 1u);
  EXPECT_FALSE(index->snapshots[0].note);
  EXPECT_FALSE(index->snapshots[0].integrity_verified_at);
  EXPECT_FALSE(index->snapshots[0].integrity_ok);
  ASSERT_TRUE(save_snapshot_index(root(), *index));
  // The exact text fixes the key order, the indentation of two spaces, the nulls for absent
  // optional values and the missing line end after the last brace.
  EXPECT_EQ(index_text(),
            "{\n"
            "  \"snapshots\": [\n"
            "    {\n"
            "      \"id\": \"manual_a\",\n"
            "      \"file\": \"manual_a.db.zst\",\n"
            "      \"reason\": \"manual\",\n"
            "      \"schema_version\": 13,\n"
            "      \"created_at\": \"2025-03-01T08:15:42Z\",\n"
            "      \"app_version\": \"0.1.0\",\n"
            "      \"size_bytes\": 10,\n"
            "      \"compressed_bytes\": 5,\n"
            "      \"note\": null,\n"
            "      \"integrity_verified_at\": null,\n"
            "      \"integrity_ok\": null\n"
            "    }\n"
            "  ]\n"
            "}");
}

TEST_F(SnapshotIndexTest, ListsNewestFirstByInstantAndKeepsFileOrderForEqualInstants) {
  // The file order differs from the expected order: "whole" stands before "half", which is half a
  // second newer. same_b is 03:00+03:00, which is 00:00Z, the same instant as same_a, so those two
  // must stay in file order.
  write_index(R"({"snapshots":[)" + entry_json("whole", "2025-03-01T08:15:42Z") + "," +
              entry_json("half", "2025-03-01T08:15:42.5Z") + "," + entry_json("moscow", "2025-03-01T11:00:00+03:00") +
              "," + entry_json("same_a", "2025-01-01T00:00:00Z") + "," + entry_json("same_b", "2025-01-01T03:00:00+03:00") +
              "]}");
  auto listed = list_snapshots(root());
  ASSERT_TRUE(listed) << listed.error().message();
  // 11:00+03:00 is 08:00Z: older than both 08:15:42 entries although its text sorts last.
  EXPECT_EQ(ids_of(*listed), (std::vector<std::string>{"half", "whole", "moscow", "same_a", "same_b"}));
  // Element 2 is "moscow": the instant is kept and the offset it was written with is not, so
  // 11:00+03:00 prints as 08:00Z.
  EXPECT_EQ(time::format_rfc3339_utc_z((*listed)[2].created_at), "2025-03-01T08:00:00Z");
}

TEST(SnapshotPartition, OnlyTheExactPrefixAutoUnderscoreIsAutomatic) {
  // In the rows auto_x, Auto_x and autox the reason contradicts the id, so a split by reason would
  // fail on each of them.
  const struct {
    std::string id;
    std::string reason;
    bool automatic;
  } cases[] = {
      {"auto_x", "manual", true},
      {"auto_pre_v13_20250301T081542", "auto:pre_v13", true},
      {"Auto_x", "auto:x", false},
      {"autox", "auto:x", false},
      {"manual_20250301T081542", "manual", false},
  };
  std::vector<SnapshotEntry> entries;
  // Only id and reason are set; the split must not need any other field.
  for (const auto& c : cases) entries.push_back(SnapshotEntry{.id = c.id, .reason = c.reason});
  const SnapshotPartition partition = partition_snapshots(entries);
  for (const auto& c : cases) EXPECT_EQ(is_automatic(SnapshotEntry{.id = c.id, .reason = c.reason}), c.automatic) << c.id;
  // Both halves keep the input order: auto_x stays ahead of auto_pre_v13, although sorting by text
  // would swap them.
  EXPECT_EQ(ids_of(partition.automatic), (std::vector<std::string>{"auto_x", "auto_pre_v13_20250301T081542"}));
  EXPECT_EQ(ids_of(partition.manual), (std::vector<std::string>{"Auto_x", "autox", "manual_20250301T081542"}));
}

}  // namespace
}  // namespace quillon::vault::test

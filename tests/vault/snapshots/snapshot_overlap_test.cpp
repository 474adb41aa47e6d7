// Index operations that overlap lose no entry: creation, verification and retention each load,
// change and save the whole file.

#include <thread>

#include <gtest/gtest.h>

#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/snapshots/snapshot_index.h"
#include "vault/snapshots/snapshot_restore.h"
#include "vault/snapshots/snapshot_store.h"

namespace quillon::vault::test {
namespace {

class SnapshotOverlapTest : public VaultTest {};

TEST_F(SnapshotOverlapTest, VerificationAndRetentionDuringCreationKeepEveryEntry) {
  put_database(13);
  auto connection = connect();
  // Made before the threads start, so the verifier has a fixed entry to update while the other two
  // change the file around it.
  const std::string verified = create_manual_snapshot(connection, root(), std::nullopt, "0.1.0").value();
  // Automatic entries without files, for the retention run to delete one save at a time.
  SnapshotIndex index = load_snapshot_index(root()).value();
  for (int n = 0; n < 30; ++n) {
    index.snapshots.push_back(SnapshotEntry{.id = "auto_old_" + std::to_string(n),
                                            .file = "auto_old_" + std::to_string(n) + ".db.zst",
                                            .reason = "auto:old"});
  }
  ASSERT_TRUE(save_snapshot_index(root(), index));

  std::vector<std::string> created;
  // While the threads run, only this one uses `connection` and `created`, so neither needs a lock.
  // A failed creation is left out and shows up in the size check after the joins.
  std::thread creator([&] {
    for (int n = 0; n < 6; ++n) {
      auto id = create_manual_snapshot(connection, root(), std::nullopt, "0.1.0");
      if (id) created.push_back(*id);
    }
  });
  std::thread verifier([&] {
    for (int n = 0; n < 6; ++n) (void)verify_snapshot(root(), verified);
  });
  // A count of 0 removes every automatic entry, while the largest possible size limit never takes
  // part.
  std::thread collector([&] { (void)gc_snapshots(root(), 0, UINT64_MAX); });
  creator.join();
  verifier.join();
  collector.join();

  ASSERT_EQ(created.size(), 6u);
  const SnapshotIndex after = load_snapshot_index(root()).value();
  std::vector<std::string> ids;
  for (const auto& entry : after.snapshots) ids.push_back(entry.id);
  std::vector<std::string> expected{verified};
  expected.insert(expected.end(), created.begin(), created.end());
  // New entries are appended, so the verified one comes first and the six follow in order of
  // creation. A save based on an outdated load would lose one or bring back an auto_old entry.
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(find_snapshot(after, verified)->integrity_ok, true);
}

}  // namespace
}  // namespace quillon::vault::test

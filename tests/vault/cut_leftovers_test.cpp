// Which files of the snapshots and exports folders count as left by a cut creation, and that none
// goes while a creation of this process is under way.

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/cut_leftovers.h"

namespace quillon::vault::test {
namespace {

class CutLeftoversTest : public VaultTest {
 protected:
  fs::path exports() const { return vault_exports_dir(root()); }

  // Writes each file (relative to the vault) with as many bytes as its name has characters.
  void put_files(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
      fs::create_directories((root() / file).parent_path());
      testing::write_text(root() / file, file);
    }
  }

  std::vector<std::string> remaining(const std::vector<std::string>& files) const {
    std::vector<std::string> present;
    for (const std::string& file : files) {
      if (fs::exists(root() / file)) present.push_back(file);
    }
    return present;
  }

  static std::vector<std::string> removed_names(const LeftoverRemoval& removal, const fs::path& root) {
    std::vector<std::string> names;
    for (const RemovedLeftover& file : removal.removed) names.push_back(file.path.lexically_relative(root).native());
    return names;
  }
};

TEST_F(CutLeftoversTest, OnlyCopiesSideFilesAndTmpFilesOfTheTwoFoldersGo) {
  const std::vector<std::string> leftovers = {
      "snapshots/auto_pre_v14_20250301T081542.db",
      "snapshots/auto_pre_v14_20250301T081542.db-journal",
      "snapshots/index.json.tmp",
      "snapshots/manual_20250301T081542.db.zst.tmp",
      "snapshots/manual_20250301T081542.verify_20250301T081600.db",
      "snapshots/manual_20250301T081542.verify_20250301T081600.db-shm",
      "snapshots/manual_20250301T081542.verify_20250301T081600.db-wal",
      "exports/export_temp_20250601-081530.db",
      "exports/export_temp_20250601-081530.db-journal",
      "exports/quillon_3f2a9c1e_20250601-081530.zip.tmp",
  };
  const std::vector<std::string> kept = {
      "snapshots/index.json",
      "snapshots/manual_20250301T081542.db.zst",  // complete, only not listed
      "snapshots/notes.txt",
      "snapshots/sub/inner.db",
      "exports/quillon_3f2a9c1e_20250601-081530.zip",
      "exports/imported_20250601T081530.zip",
      "exports/other.db",
      "exports/csv_20250601T081530/orders.tmp",
      "data/primary.db.tmp",
      "raw_cache/ab/answer.db",
  };
  put_files(leftovers);
  put_files(kept);
  fs::create_directories(snapshots() / "folder.db");

  const LeftoverRemoval removal = remove_cut_leftovers(root());
  EXPECT_EQ(removed_names(removal, root()), leftovers);
  std::uint64_t bytes = 0;
  for (std::size_t n = 0; n < removal.removed.size(); ++n) {
    EXPECT_EQ(removal.removed[n].size_bytes, leftovers[n].size()) << leftovers[n];
    bytes += leftovers[n].size();
  }
  EXPECT_EQ(removal.removed_bytes(), bytes);
  EXPECT_TRUE(removal.not_removed.empty());
  EXPECT_TRUE(remaining(leftovers).empty());
  EXPECT_EQ(remaining(kept), kept);
  EXPECT_TRUE(fs::is_directory(snapshots() / "folder.db"));
}

TEST_F(CutLeftoversTest, AVaultWithoutTheFoldersHasNothingToRemove) {
  const LeftoverRemoval removal = remove_cut_leftovers(root());
  EXPECT_TRUE(removal.removed.empty());
  EXPECT_TRUE(removal.not_removed.empty());
}

TEST_F(CutLeftoversTest, NothingGoesWhileACreationOfThisProcessIsUnderWay) {
  const std::vector<std::string> files = {"snapshots/auto_x.db", "exports/quillon_x.zip.tmp"};
  put_files(files);
  {
    const FilesInProgress verification = hold_files_in_progress();
    EXPECT_TRUE(remove_cut_leftovers(root()).removed.empty());
    {
      // A second creation beside the first removes nothing either.
      const FilesInProgress export_run = remove_leftovers_and_hold(root());
      EXPECT_EQ(remaining(files), files);
    }
    FilesInProgress moved = hold_files_in_progress();
    FilesInProgress carried = std::move(moved);
    EXPECT_TRUE(remove_cut_leftovers(root()).removed.empty());
  }
  EXPECT_EQ(remaining(files), files);
  {
    // With none under way the next creation clears the way first.
    const FilesInProgress snapshot = remove_leftovers_and_hold(root());
    EXPECT_TRUE(remaining(files).empty());
  }
}

TEST_F(CutLeftoversTest, AFileThatCannotBeRemovedIsToldAndTheOthersGo) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser removes files from any folder";
  put_files({"snapshots/auto_x.db", "exports/quillon_x.zip.tmp"});
  fs::permissions(snapshots(), fs::perms::owner_read | fs::perms::owner_exec);
  const LeftoverRemoval removal = remove_cut_leftovers(root());
  fs::permissions(snapshots(), fs::perms::owner_all);
  ASSERT_EQ(removal.not_removed.size(), 1u);
  EXPECT_EQ(removal.not_removed[0].path, snapshots() / "auto_x.db");
  EXPECT_EQ(removal.not_removed[0].cause, std::errc::permission_denied);
  EXPECT_EQ(removed_names(removal, root()), (std::vector<std::string>{"exports/quillon_x.zip.tmp"}));
}

}  // namespace
}  // namespace quillon::vault::test

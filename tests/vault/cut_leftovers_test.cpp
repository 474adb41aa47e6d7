// Which files of the snapshots and exports folders count as left by a cut creation, which at start
// also as left by a cut import or by earlier versions, and that none goes while a creation of this
// process is under way.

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

  // Keeps the order of `files`, so a result equal to the whole list means that none has gone, and
  // an empty one that all have.
  std::vector<std::string> remaining(const std::vector<std::string>& files) const {
    std::vector<std::string> present;
    for (const std::string& file : files) {
      if (fs::exists(root() / file)) present.push_back(file);
    }
    return present;
  }

  // The report's order is kept, not sorted, so comparing with a list checks the order of removal
  // as well.
  static std::vector<std::string> removed_names(const LeftoverRemoval& removal, const fs::path& root) {
    std::vector<std::string> names;
    for (const RemovedLeftover& file : removal.removed) names.push_back(file.path.lexically_relative(root).native());
    return names;
  }
};

TEST_F(CutLeftoversTest, OnlyCopiesSideFilesAndTmpFilesOfTheTwoFoldersGo) {
  // Given in the order the report must have: snapshots before exports, and by name within each
  // folder.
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
  // Near misses: a finished archive or snapshot, files in subfolders, matching endings in folders
  // other than the two, and a .db in exports that lacks the export_temp_ name.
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
  // Its name has the ending of a copy, but it is a folder, and only files may go.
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

TEST_F(CutLeftoversTest, AtStartACutImportsCopyAndLibzipsTemporaryArchivesGoToo) {
  const std::vector<std::string> at_start = {
      "exports/imported_20250601T081530.zip",
      "exports/quillon_3f2a9c1e_20250601-081530.zip.ABC123",
  };
  // Each name misses the two forms in one point: a further ending, no time stamp, no random
  // suffix, a character in the suffix that is neither letter nor digit, seven characters instead
  // of six, no id, or something before "imported_". The whole name has to match, not a part of it.
  const std::vector<std::string> kept = {
      "exports/imported_20250601T081530.zip.part",
      "exports/quillon_3f2a9c1e.zip.ABC123",
      "exports/quillon_3f2a9c1e_20250601-081530.zip",
      "exports/quillon_3f2a9c1e_20250601-081530.zip.AB-123",
      "exports/quillon_3f2a9c1e_20250601-081530.zip.ABC1234",
      "exports/quillon_backup.zip.ABC123",
      "exports/saved_imported_20250601T081530.zip",
  };
  put_files(at_start);
  put_files(kept);
  // Before a snapshot or an export they stay.
  EXPECT_TRUE(remove_cut_leftovers(root()).removed.empty());
  EXPECT_EQ(remaining(at_start), at_start);

  // The same two files that the default forms have just spared now count as leftovers, so the
  // caller's choice of forms alone decides.
  const LeftoverRemoval removal = remove_cut_leftovers(root(), LeftoverForms::at_start);
  EXPECT_EQ(removed_names(removal, root()), at_start);
  EXPECT_TRUE(removal.not_removed.empty());
  EXPECT_EQ(remaining(kept), kept);
}

TEST_F(CutLeftoversTest, AtStartASnapshotFileTheIndexDoesNotListGoesWhenItsFramesAreNotWhole) {
  const std::string stream = "a database, written out long enough for a frame of several bytes";
  fs::create_directories(snapshots());
  testing::write_text(root() / "snapshots/auto_listed.db.zst", zstd_encoded(stream));
  // Only auto_listed is in the index, so each file of `cases` below is unlisted and is judged by
  // its frames.
  testing::write_text(root() / "snapshots/index.json",
                      R"({"snapshots": [{"id": "auto_listed", "file": "auto_listed.db.zst", "reason": "auto:x", )"
                      R"("schema_version": 13, "created_at": "2025-03-01T08:15:42Z", "app_version": "0.1.0", )"
                      R"("size_bytes": 1, "compressed_bytes": 1}]})");
  const std::string frame = testing::read_text(root() / "snapshots/auto_listed.db.zst");
  // Whole means that complete frames fill the file to its last byte: two frames in a row pass,
  // while one frame followed by "xyz" does not. An empty file holds no frame and goes too.
  const struct {
    std::string file;
    std::string bytes;
    bool stays;
  } cases[] = {
      {"whole.db.zst", frame, true},
      {"two_frames.db.zst", frame + frame, true},
      {"cut_in_half.db.zst", frame.substr(0, frame.size() / 2), false},
      {"last_byte_cut.db.zst", frame.substr(0, frame.size() - 1), false},
      {"trailing_bytes.db.zst", frame + "xyz", false},
      {"empty.db.zst", "", false},
      {"not_zstd.db.zst", "SQLite format 3", false},
  };
  for (const auto& c : cases) testing::write_text(snapshots() / c.file, c.bytes);
  // The listed snapshot stays even cut short.
  testing::write_text(snapshots() / "auto_listed.db.zst", frame.substr(0, 3));
  // Before a snapshot or an export every one stays.
  EXPECT_TRUE(remove_cut_leftovers(root()).removed.empty());
  (void)remove_cut_leftovers(root(), LeftoverForms::at_start);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(snapshots() / c.file), c.stays) << c.file;
  EXPECT_TRUE(fs::exists(snapshots() / "auto_listed.db.zst"));

  // While the index cannot be read nothing is known to be unlisted, and every snapshot file stays.
  testing::write_text(root() / "snapshots/index.json", "{");
  // The run before has removed this file. Put back unchanged, it can owe its staying only to the
  // unreadable index.
  testing::write_text(snapshots() / "cut_in_half.db.zst", frame.substr(0, frame.size() / 2));
  (void)remove_cut_leftovers(root(), LeftoverForms::at_start);
  EXPECT_TRUE(fs::exists(snapshots() / "cut_in_half.db.zst"));
}

TEST_F(CutLeftoversTest, AVaultWithoutTheFoldersHasNothingToRemove) {
  // Missing folders are no failure either: they do not turn up in not_removed.
  const LeftoverRemoval removal = remove_cut_leftovers(root());
  EXPECT_TRUE(removal.removed.empty());
  EXPECT_TRUE(removal.not_removed.empty());
}

TEST_F(CutLeftoversTest, NothingGoesWhileACreationOfThisProcessIsUnderWay) {
  const std::vector<std::string> files = {"snapshots/auto_x.db", "exports/quillon_x.zip.tmp"};
  put_files(files);
  {
    // A hold lasts as long as its object. This one spans the block, so the files are still
    // protected after `export_run` has ended with the inner block.
    const FilesInProgress verification = hold_files_in_progress();
    EXPECT_TRUE(remove_cut_leftovers(root()).removed.empty());
    {
      // A second creation beside the first removes nothing either.
      const FilesInProgress export_run = remove_leftovers_and_hold(root());
      EXPECT_EQ(remaining(files), files);
    }
    // The hold passes on to `carried`. At the end of the block `carried`, `moved` and
    // `verification` are destroyed in that order, and the creation further down shows that no hold
    // outlives them.
    FilesInProgress moved = hold_files_in_progress();
    FilesInProgress carried = std::move(moved);
    EXPECT_TRUE(remove_cut_leftovers(root()).removed.empty());
  }
  // The end of the last hold removes nothing by itself; the files wait for the next call.
  EXPECT_EQ(remaining(files), files);
  {
    // With none under way the next creation clears the way first.
    const FilesInProgress snapshot = remove_leftovers_and_hold(root());
    // The removal comes before the new hold is taken, otherwise the creation's own hold would keep
    // the leftovers in place.
    EXPECT_TRUE(remaining(files).empty());
  }
}

TEST_F(CutLeftoversTest, AFileThatCannotBeRemovedIsToldAndTheOthersGo) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser removes files from any folder";
  put_files({"snapshots/auto_x.db", "exports/quillon_x.zip.tmp"});
  // Deleting a file needs write permission on its folder, not on the file. Read and execute stay,
  // so the folder can still be listed and the file found.
  fs::permissions(snapshots(), fs::perms::owner_read | fs::perms::owner_exec);
  const LeftoverRemoval removal = remove_cut_leftovers(root());
  // Put back before the first ASSERT, which may leave the test early: with the folder still
  // locked, its file could not be cleaned up afterwards.
  fs::permissions(snapshots(), fs::perms::owner_all);
  ASSERT_EQ(removal.not_removed.size(), 1u);
  EXPECT_EQ(removal.not_removed[0].path, snapshots() / "auto_x.db");
  EXPECT_EQ(removal.not_removed[0].cause, std::errc::permission_denied);
  // The failure in snapshots, the folder handled first, does not keep the exports folder from
  // being cleared.
  EXPECT_EQ(removed_names(removal, root()), (std::vector<std::string>{"exports/quillon_x.zip.tmp"}));
}

}  // namespace
}  // namespace quillon::vault::test

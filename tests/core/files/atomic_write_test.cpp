/*
 * Runs write_file_atomically in a fresh folder per test and looks at what is left on disk:
 * content, permission bits and the neighbouring `.tmp` file. Two of the failure tests put a
 * directory in the way of one step, and the path in the error then tells which step failed: the
 * temporary for writing, the target for the rename.
 */
#include "core/files/atomic_write.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace quillon::files {
namespace {

namespace fs = std::filesystem;

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillon-files-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and `pattern` holds the
    // real folder name only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    target_ = folder_ / "a.json";
    temporary_ = folder_ / "a.json.tmp";
  }
  // Recursive, since some tests leave a directory or a filled temporary behind.
  void TearDown() override { fs::remove_all(folder_); }

  static void put(const fs::path& path, std::string_view bytes) { std::ofstream{path} << bytes; }
  static std::string content(const fs::path& path) {
    std::ifstream in{path};
    return {std::istreambuf_iterator<char>{in}, {}};
  }
  static fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

  fs::path folder_;
  fs::path target_;
  fs::path temporary_;
};

TEST_F(AtomicWrite, ReplacesContentAndLeavesNoTemporary) {
  ASSERT_TRUE(write_file_atomically(target_, "{\"v\":1}").has_value());
  ASSERT_TRUE(write_file_atomically(target_, "{\"v\":2}").has_value());
  EXPECT_EQ(content(target_), "{\"v\":2}");
  EXPECT_FALSE(fs::exists(temporary_));
  EXPECT_EQ(mode_of(target_), ordinary_file_mode);
}

TEST_F(AtomicWrite, FailedWriteNamesTheTemporaryAndKeepsTheOldFile) {
  put(target_, "old");
  // A directory of that name cannot be opened as a file, so the write fails before the target is
  // touched.
  fs::create_directory(temporary_);
  auto written = write_file_atomically(target_, "new");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().path, temporary_);
  EXPECT_TRUE(written.error().cause);
  EXPECT_EQ(content(target_), "old");
}

TEST_F(AtomicWrite, FailedRenameNamesTheTargetAndLeavesTheTemporary) {
  // A file cannot be renamed over a directory, so the temporary is written in full and the last
  // step fails.
  fs::create_directory(target_);
  put(target_ / "inside", "kept");
  auto written = write_file_atomically(target_, "new");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().path, target_);
  EXPECT_TRUE(written.error().cause);
  EXPECT_EQ(content(temporary_), "new");
  EXPECT_EQ(content(target_ / "inside"), "kept");
}

TEST_F(AtomicWrite, MissingFolderFailsAtTheTemporary) {
  const fs::path nowhere = folder_ / "missing" / "a.json";
  auto written = write_file_atomically(nowhere, "x");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().path, folder_ / "missing" / "a.json.tmp");
  EXPECT_EQ(written.error().cause, std::errc::no_such_file_or_directory);
}

TEST_F(AtomicWrite, ModeHoldsForNewAndReplacedFiles) {
  ASSERT_TRUE(write_file_atomically(target_, "secret", private_file_mode).has_value());
  EXPECT_EQ(mode_of(target_), private_file_mode);

  // The old target gets the ordinary mode too, so a replacement that took over the mode of the
  // file it replaces would fail the check below.
  fs::permissions(target_, ordinary_file_mode);
  // A left-over temporary with a wider mode must not pass it on.
  put(temporary_, "stale");
  fs::permissions(temporary_, ordinary_file_mode);
  ASSERT_TRUE(write_file_atomically(target_, "secret 2", private_file_mode).has_value());
  EXPECT_EQ(mode_of(target_), private_file_mode);
  EXPECT_EQ(content(target_), "secret 2");
}

}  // namespace
}  // namespace quillon::files

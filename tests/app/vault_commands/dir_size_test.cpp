// dir_size_bytes: the walk behind the folder sizes of the vault status.

#include <gtest/gtest.h>

#include "app/vault_commands/dir_size.h"
#include "tests/support/system_test_support.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;

// Builds a small tree with a link to a folder outside it and checks that the sum covers nested
// files, does not follow the link, and is zero for a missing folder.
TEST(DirSizeBytes, SumsFilesOfEveryLevelAndCountsLinksAsThemselves) {
  quillon::testing::TempFolder folder;
  const fs::path tree = folder.path() / "tree";
  fs::create_directories(tree / "a" / "b");
  quillon::testing::write_text(tree / "one", std::string(10, 'x'));
  quillon::testing::write_text(tree / "a" / "two", std::string(20, 'x'));
  quillon::testing::write_text(tree / "a" / "b" / "three", std::string(30, 'x'));
  const fs::path outside = folder.path() / "outside";
  fs::create_directories(outside);
  quillon::testing::write_text(outside / "big", std::string(5000, 'x'));
  fs::create_directory_symlink(outside, tree / "a" / "folder_link");
  // A symbolic link's own size is the length of its target path. The total is thus 10 + 20 + 30 =
  // 60 plus that length, without the 5000 bytes behind the link.
  const std::uint64_t link_size = outside.native().size();
  EXPECT_EQ(dir_size_bytes(tree).value(), 60 + link_size);
  EXPECT_EQ(dir_size_bytes(folder.path() / "missing").value(), 0u);
}

}  // namespace
}  // namespace quillon::app

// Files of older installations found in the working folder are copied into the vault once.

#include <gtest/gtest.h>

#include "app/startup/legacy_copy.h"
#include "core/console.h"
#include "tests/app/db/db_test_support.h"
#include "tests/app/support/working_folder.h"
#include "tests/support/system_test_support.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;

using quillon::testing::read_text;
using quillon::testing::write_text;

// Runs the test body with the working folder set to an empty folder of its own.
class LegacyCopy : public ::testing::Test {
 protected:
  fs::path cwd() const { return work_.path() / "cwd"; }
  // Not created by the fixture, so the first test also shows that the copy makes the missing
  // target folders.
  fs::path vault_data() const { return work_.path() / "vault" / "data"; }

 private:
  // Must be declared before working_folder_, whose initializer calls cwd() and so reads this
  // member. Destruction runs the other way round, so the folder is deleted last.
  db::test::TempFolder work_;
  testing::ScopedWorkingFolder working_folder_{cwd()};
};

TEST_F(LegacyCopy, CopiesFromTheWorkingFolderWithALineAndPrivateModeForSecrets) {
  write_text(cwd() / "token.json", "{\"t\":1}");
  console::Capture capture;
  const auto copied = copy_legacy_file(vault_data() / "token.json", "token.json");
  // The result has two layers: the outer one tells failure from success, the inner one holds the
  // source path, or nothing when no file was copied.
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(copied->value(), cwd() / "token.json");
  EXPECT_EQ(read_text(vault_data() / "token.json"), "{\"t\":1}");
  // Masked with perms::all to compare the permission bits alone; the expected mode is 0600,
  // readable and writable by the owner only.
  EXPECT_EQ(fs::status(vault_data() / "token.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(capture.lines(console::Stream::err),
            std::vector<std::string>{"[Vault] Legacy token.json скопирован: " + (cwd() / "token.json").string() +
                                     " → " + (vault_data() / "token.json").string()});
}

TEST_F(LegacyCopy, NeverOverwritesAndFindsNothingWithoutACandidate) {
  fs::create_directories(vault_data());
  write_text(vault_data() / "user_profile.json", "mine");
  write_text(cwd() / "user_profile.json", "old");
  // An existing target is no error: the call succeeds with an empty inner value, the same answer
  // as for a name found in no candidate folder below.
  EXPECT_EQ(copy_legacy_file(vault_data() / "user_profile.json", "user_profile.json").value(), std::nullopt);
  EXPECT_EQ(read_text(vault_data() / "user_profile.json"), "mine");
  EXPECT_EQ(copy_legacy_file(vault_data() / "token.enc", "token.enc").value(), std::nullopt);
  EXPECT_FALSE(fs::exists(vault_data() / "token.enc"));
}

TEST_F(LegacyCopy, AFolderOfTheNameFailsNamingTheTarget) {
  // A folder bears the searched name, so the entry exists but can't be copied as a file. This must
  // be an error and not count as "nothing found".
  fs::create_directories(cwd() / "quillon.db");
  const auto copied = copy_legacy_file(vault_data() / "primary.db", "quillon.db");
  ASSERT_FALSE(copied.has_value());
  EXPECT_TRUE(copied.error().message().starts_with("IO error at " + (vault_data() / "primary.db").string() + ": "))
      << copied.error().message();
}

TEST_F(LegacyCopy, CandidatesStartWithTheProjectFolderThenTheWorkingFolder) {
  const auto folders = legacy_candidate_folders();
  // Only the first two places are fixed, since their order decides which copy wins; the folders
  // after them are left open.
  ASSERT_GE(folders.size(), 3u);
  EXPECT_EQ(folders[0], cwd() / "quillon_app_bi" / "native");
  EXPECT_EQ(folders[1], cwd());
}

}  // namespace
}  // namespace quillon::app

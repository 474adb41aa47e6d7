// Files of older installations found in the working folder are copied into the vault once.

#include <gtest/gtest.h>

#include <fstream>

#include "app/startup/legacy_copy.h"
#include "core/console.h"
#include "tests/app/db/db_test_support.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the test body with the working folder set to an empty folder of its own.
class LegacyCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::create_directories(work_.path() / "cwd");
    fs::current_path(work_.path() / "cwd");
  }
  void TearDown() override { fs::current_path(previous_); }

  fs::path cwd() const { return work_.path() / "cwd"; }
  fs::path vault_data() const { return work_.path() / "vault" / "data"; }

 private:
  db::test::TempFolder work_;
  fs::path previous_;
};

TEST_F(LegacyCopy, CopiesFromTheWorkingFolderWithALineAndPrivateModeForSecrets) {
  write_file(cwd() / "token.json", "{\"t\":1}");
  console::Capture capture;
  const auto copied = copy_legacy_file(vault_data() / "token.json", "token.json");
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(copied->value(), cwd() / "token.json");
  EXPECT_EQ(read_file(vault_data() / "token.json"), "{\"t\":1}");
  EXPECT_EQ(fs::status(vault_data() / "token.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(capture.lines(console::Stream::err),
            std::vector<std::string>{"[Vault] Legacy token.json скопирован: " + (cwd() / "token.json").string() +
                                     " → " + (vault_data() / "token.json").string()});
}

TEST_F(LegacyCopy, NeverOverwritesAndFindsNothingWithoutACandidate) {
  fs::create_directories(vault_data());
  write_file(vault_data() / "user_profile.json", "mine");
  write_file(cwd() / "user_profile.json", "old");
  EXPECT_EQ(copy_legacy_file(vault_data() / "user_profile.json", "user_profile.json").value(), std::nullopt);
  EXPECT_EQ(read_file(vault_data() / "user_profile.json"), "mine");
  EXPECT_EQ(copy_legacy_file(vault_data() / "token.enc", "token.enc").value(), std::nullopt);
  EXPECT_FALSE(fs::exists(vault_data() / "token.enc"));
}

TEST_F(LegacyCopy, AFolderOfTheNameFailsNamingTheTarget) {
  fs::create_directories(cwd() / "quillon.db");
  const auto copied = copy_legacy_file(vault_data() / "primary.db", "quillon.db");
  ASSERT_FALSE(copied.has_value());
  EXPECT_TRUE(copied.error().message().starts_with("IO error at " + (vault_data() / "primary.db").string() + ": "))
      << copied.error().message();
}

TEST_F(LegacyCopy, CandidatesStartWithTheProjectFolderThenTheWorkingFolder) {
  const auto folders = legacy_candidate_folders();
  ASSERT_GE(folders.size(), 3u);
  EXPECT_EQ(folders[0], cwd() / "quillon_app_bi" / "native");
  EXPECT_EQ(folders[1], cwd());
}

}  // namespace
}  // namespace quillon::app

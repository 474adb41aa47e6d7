// The user profile and the Google token paths are set once per process, as start-up sets them. Here
// they are set before the first test, into a data folder of the run that is removed after the last,
// so that neither a fixture nor a start of the vault under a HOME of its own decides where they lie.
// The tests share these files: each writes or removes them as it needs.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/support/system_test_support.h"
#include "vault/vault_layout.h"

namespace quillon::app::testing {
namespace {

class VaultFiles : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_.emplace();
    const std::filesystem::path data = folder_->path() / "data";
    std::filesystem::create_directories(data);
    vault::set_profile_file_path(data / "user_profile.json");
    vault::set_token_file_paths(data / "token.enc", data / "token.json");
  }

  void TearDown() override { folder_.reset(); }

 private:
  std::optional<quillon::testing::TempFolder> folder_;
};

[[maybe_unused]] const ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new VaultFiles);

}  // namespace
}  // namespace quillon::app::testing

// Linked into every test binary: the whole run gets a HOME of its own, a fresh folder made before
// the first test and removed after the last, without XDG folders pointing elsewhere. Whatever a
// test or the code under test writes below HOME stays out of the user's HOME, also when the binary
// is started by hand rather than by ctest.

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/system_test_support.h"

namespace quillon::testing {
namespace {

class TemporaryHome : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_.emplace();
    home_.emplace("HOME", folder_->path().c_str());
    config_.emplace("XDG_CONFIG_HOME", nullptr);
    data_.emplace("XDG_DATA_HOME", nullptr);
    cache_.emplace("XDG_CACHE_HOME", nullptr);
  }

  void TearDown() override {
    cache_.reset();
    data_.reset();
    config_.reset();
    home_.reset();
    folder_.reset();
  }

 private:
  std::optional<TempFolder> folder_;
  std::optional<ScopedEnv> home_;
  std::optional<ScopedEnv> config_;
  std::optional<ScopedEnv> data_;
  std::optional<ScopedEnv> cache_;
};

[[maybe_unused]] const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new TemporaryHome);

}  // namespace
}  // namespace quillon::testing

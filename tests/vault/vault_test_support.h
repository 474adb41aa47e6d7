#pragma once
// The vault tests' setting: a HOME of their own with no XDG folder variables, and a fake clock
// standing at a fixed moment.

#include <filesystem>
#include <string_view>

#include "core/time/fake_clock.h"
#include "core/time/rfc3339.h"
#include "tests/support/system_test_support.h"

namespace quillon::vault {

inline time::UtcInstant instant(std::string_view text) { return *time::parse_rfc3339(text); }

class VaultFilesTest : public ::testing::Test {
 protected:
  const std::filesystem::path& home() const { return home_.path(); }

  testing::TempFolder home_;
  testing::ScopedEnv home_variable_{"HOME", home_.path().c_str()};
  testing::ScopedEnv config_variable_{"XDG_CONFIG_HOME", nullptr};
  testing::ScopedEnv data_variable_{"XDG_DATA_HOME", nullptr};
  time::FakeClock clock_{instant("2025-01-10T08:00:00Z")};
  time::ScopedClock clock_in_use_{clock_};
};

}  // namespace quillon::vault

#pragma once
// A temporary folder for profile files, the profile path in it, and the console lines captured.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/console.h"
#include "tests/support/system_test_support.h"

namespace quillon::market::testing {

class ProfileFolder : public ::testing::Test {
 protected:
  const std::filesystem::path& folder() const { return folder_.path(); }
  std::string path() const { return (folder() / "user_profile.json").string(); }

  void write(const std::string& text) const { quillon::testing::write_text(path(), text); }
  std::string read() const { return quillon::testing::read_text(path()); }

  std::vector<std::string> out_lines() const { return console_.lines(console::Stream::out); }

 private:
  quillon::testing::TempFolder folder_;
  console::Capture console_;
};

}  // namespace quillon::market::testing

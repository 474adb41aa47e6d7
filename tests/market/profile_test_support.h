/*
 * Gives each profile test a new folder of its own and deletes it with its contents afterwards, so
 * that no test sees the files of another.
 */
#pragma once
// A temporary folder for profile files, the profile path in it, and the console lines captured.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/console.h"

namespace quillon::market::testing {

class ProfileFolder : public ::testing::Test {
 protected:
  ProfileFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-profile-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer; the result is
    // copied into folder_ before that buffer goes away.
    folder_ = ::mkdtemp(pattern.data());
  }
  ~ProfileFolder() override { std::filesystem::remove_all(folder_); }

  const std::filesystem::path& folder() const { return folder_; }
  std::string path() const { return (folder_ / "user_profile.json").string(); }

  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // a test loads it.
  void write(const std::string& text) const { std::ofstream{path(), std::ios::binary} << text; }
  std::string read() const {
    std::ostringstream bytes;
    bytes << std::ifstream{path(), std::ios::binary}.rdbuf();
    return std::move(bytes).str();
  }

  std::vector<std::string> out_lines() const { return console_.lines(console::Stream::out); }

 private:
  std::filesystem::path folder_;
  console::Capture console_;
};

}  // namespace quillon::market::testing

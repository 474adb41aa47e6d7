#pragma once
// Stand-ins for the programs the platform layer starts (xdg-open, notify-send, zenity): scripts
// in a folder of their own that record their arguments, one per line, print a given text and end
// with a given code.

#include "tests/support/system_test_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillon::testing {

class StubPrograms {
 public:
  const std::filesystem::path& folder() const { return folder_.path(); }
  // Writes the script `name`; each run appends its arguments to "<name>.args" in the folder.
  void add(const std::string& name, const std::string& output = "", int exit_code = 0);
  // The arguments of every run so far, runs separated by an empty entry.
  std::vector<std::string> arguments(const std::string& name) const;
  // Waits until the program ran `count` times (programs started without waiting end later).
  bool ran(const std::string& name, int count = 1) const;

 private:
  TempFolder folder_;
};

}  // namespace quillon::testing

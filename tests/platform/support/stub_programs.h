#pragma once
// Stand-ins for the programs the platform layer starts (xdg-open, notify-send, zenity): scripts
// in a folder of their own that record their arguments, one per line, print a given text and end
// with a given code; and a scoped change of an environment variable.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillon::testing {

class StubPrograms {
 public:
  StubPrograms();
  ~StubPrograms();

  const std::filesystem::path& folder() const { return folder_; }
  // Writes the script `name`; each run appends its arguments to "<name>.args" in the folder.
  void add(const std::string& name, const std::string& output = "", int exit_code = 0);
  // The arguments of every run so far, runs separated by an empty entry.
  std::vector<std::string> arguments(const std::string& name) const;
  // Waits until the program ran `count` times (programs started without waiting end later).
  bool ran(const std::string& name, int count = 1) const;

 private:
  std::filesystem::path folder_;
};

class ScopedEnvironment {
 public:
  // Sets `name` to `value`, or unsets it for none; the destructor puts the old value back.
  ScopedEnvironment(std::string name, std::optional<std::string> value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

std::string read_file(const std::filesystem::path& path);

}  // namespace quillon::testing

/*
 * Writes small shell scripts into a folder and reads back what their runs recorded. A run appends
 * its arguments and then a blank line to its record, which arguments() parses and ran() polls
 * until enough blank lines are there.
 */
#include "tests/platform/support/stub_programs.h"

#include "tests/platform/support/running_shell.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace quillon::testing {

namespace {

// Single quotes keep the shell from expanding anything; a quote inside closes, escapes and reopens
// them, so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

void StubPrograms::add(const std::string& name, const std::string& output, int exit_code) {
  const auto script = folder() / name;
  const auto record = folder() / (name + ".args");
  std::ofstream file(script);
  file << "#!/bin/sh\n"
       << "{ for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done; printf '\\n'; } >> " << quoted(record) << "\n"
       << "printf '%s' " << quoted(output) << "\n"
       << "exit " << exit_code << "\n";
  // Flushes the text and gives up the write handle before a run, since Linux refuses to execute a
  // file still open for writing.
  file.close();
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

std::vector<std::string> StubPrograms::arguments(const std::string& name) const {
  std::istringstream lines(read_text(folder() / (name + ".args")));
  std::vector<std::string> out;
  for (std::string line; std::getline(lines, line);) out.push_back(line);
  return out;
}

bool StubPrograms::ran(const std::string& name, int count) const {
  return eventually([&] {
    const auto recorded = arguments(name);
    return std::count(recorded.begin(), recorded.end(), "") >= count;
  });
}

}  // namespace quillon::testing

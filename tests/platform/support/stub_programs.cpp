#include "tests/platform/support/stub_programs.h"

#include "tests/platform/support/running_shell.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quillon::testing {

namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

StubPrograms::StubPrograms() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillon-stubs-XXXXXX").string();
  folder_ = mkdtemp(pattern.data());
}

StubPrograms::~StubPrograms() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void StubPrograms::add(const std::string& name, const std::string& output, int exit_code) {
  const auto script = folder_ / name;
  const auto record = folder_ / (name + ".args");
  std::ofstream file(script);
  file << "#!/bin/sh\n"
       << "{ for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done; printf '\\n'; } >> " << quoted(record) << "\n"
       << "printf '%s' " << quoted(output) << "\n"
       << "exit " << exit_code << "\n";
  file.close();
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

std::vector<std::string> StubPrograms::arguments(const std::string& name) const {
  std::istringstream lines(read_file(folder_ / (name + ".args")));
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

ScopedEnvironment::ScopedEnvironment(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace quillon::testing

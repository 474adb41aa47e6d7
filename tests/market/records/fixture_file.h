#pragma once
// The marketplace answer bodies below tests/fakes/fixtures/wb/, which the fake server answers from too.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quillon::market::testing {

inline std::string wb_fixture(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "../../fakes/fixtures/wb" / name;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  return body.str();
}

}  // namespace quillon::market::testing

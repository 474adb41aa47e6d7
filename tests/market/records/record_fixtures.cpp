#include "tests/market/records/record_fixtures.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace quillon::market::testing {

std::string wb_fixture(std::string_view name) {
  // This source's own path leads to the fixtures of the tree it was built from.
  const auto path = std::filesystem::path(__FILE__).parent_path() / "../../fakes/fixtures/wb" / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << "no fixture " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace quillon::market::testing

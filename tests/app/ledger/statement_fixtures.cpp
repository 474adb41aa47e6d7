/*
 * Reads a fixture file whole as raw bytes, throwing with its path when it does not open, and turns
 * bytes into the JSON array text that carries a file to a command.
 */
#include "tests/app/ledger/statement_fixtures.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quillon::ledger::test {

std::string statement_fixture(std::string_view name) {
  const std::string path = std::string(QUILLON_TESTS_APP_DIR) + "/ledger/fixtures/statements/" + std::string(name);
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("no fixture " + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string json_byte_array(std::string_view bytes) {
  std::string array = "[";
  for (const char byte : bytes) {
    if (array.size() > 1) array += ',';
    // Through unsigned char the byte 0xD0 is written as 208; a signed char would give -48.
    array += std::to_string(static_cast<unsigned char>(byte));
  }
  return array + "]";
}

}  // namespace quillon::ledger::test

#pragma once
// The statement and spreadsheet files of tests/app/ledger/fixtures/statements, as bytes, and bytes
// as the JSON array of byte values that carries a file to a command.

#include <string>
#include <string_view>

namespace quillon::ledger::test {

std::string statement_fixture(std::string_view name);

std::string json_byte_array(std::string_view bytes);

}  // namespace quillon::ledger::test

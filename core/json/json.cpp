/*
 * Runs a codec over an input text and turns bare text into a literal.
 */
#include "core/json/json.h"

#include "core/json/reader.h"
#include "core/json/writer.h"

namespace quillon::json {

std::expected<void, ReadError> read_into(std::string_view input, Use use, const Codec& codec, void* value) {
  Reader reader(input, use);
  // expect_end runs only after a successful read, so the codec's own failure comes first.
  if (!codec.read(reader, value) || !reader.expect_end()) return std::unexpected(reader.error());
  return {};
}

std::string json_string_literal(std::string_view text) {
  std::string quoted;
  append_quoted(quoted, text);
  return quoted;
}

}  // namespace quillon::json

#include "core/json/json.h"

#include "core/json/reader.h"

namespace quillon::json {

std::expected<void, ReadError> read_into(std::string_view input, Use use, const Codec& codec, void* value) {
  Reader reader(input, use);
  if (!codec.read(reader, value) || !reader.expect_end()) return std::unexpected(reader.error());
  return {};
}

std::string json_string_literal(std::string_view text) { return json::write(std::string(text)).value_or("\"\""); }

}  // namespace quillon::json

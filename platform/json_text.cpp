#include "platform/json_text.h"

#include "core/json/reader.h"
#include "core/json/writer.h"

namespace quillon::platform {

std::expected<void, std::string> check_well_formed_json(std::string_view text) {
  // Skipped, not built: a body of hundreds of megabytes costs no memory here. The message names
  // where reading stopped, which helps whoever sent the body.
  json::Reader reader(text, json::Use::stored_data);
  if (reader.skip_value() && reader.expect_end()) return {};
  return std::unexpected(reader.error().text());
}

void append_json_string(std::string& out, std::string_view text) { json::append_quoted(out, text); }

}  // namespace quillon::platform

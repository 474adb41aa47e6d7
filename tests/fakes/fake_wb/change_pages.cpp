#include "tests/fakes/fake_wb/change_pages.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "tests/fakes/fake_wb/request_match.h"

namespace quillon::fakes {
namespace {

using Json = nlohmann::ordered_json;

// "%3A" and the like back to their bytes; anything else as it is.
std::string percent_decoded(std::string_view text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    unsigned value = 0;
    if (text[at] == '%' && at + 2 < text.size() &&
        std::from_chars(text.data() + at + 1, text.data() + at + 3, value, 16).ptr == text.data() + at + 3) {
      decoded += static_cast<char>(value);
      at += 2;
    } else {
      decoded += text[at];
    }
  }
  return decoded;
}

}  // namespace

std::expected<std::string, std::string> changed_since_page(std::string_view body, std::string_view query,
                                                           std::uint64_t rows) {
  const Json records = Json::parse(body, nullptr, false);
  if (records.is_discarded() || !records.is_array()) {
    return std::unexpected(std::string{"fake_wb: the answer holds no array"});
  }
  // Both are texts of one shape ("2024-05-12", "2024-05-12T10:11:07"), so their order is the text's.
  const std::string since = percent_decoded(query_value(query, "dateFrom").value_or(""));
  Json page = Json::array();
  for (const Json& record : records) {
    if (page.size() >= rows) break;
    if (record.value("lastChangeDate", std::string{}) > since) page.push_back(record);
  }
  return page.dump();
}

}  // namespace quillon::fakes

/*
 * Cuts a page out of a recorded array by comparing each record's change date, as text, with the
 * decoded one in the query, stopping once the page is full.
 */
#include "tests/fakes/fake_wb/change_pages.h"

#include <nlohmann/json.hpp>

#include "core/text/percent_decode.h"
#include "tests/fakes/fake_wb/request_match.h"

namespace quillon::fakes {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

std::expected<std::string, std::string> changed_since_page(std::string_view body, std::string_view query,
                                                           std::uint64_t rows) {
  const Json records = Json::parse(body, nullptr, false);
  if (records.is_discarded() || !records.is_array()) {
    return std::unexpected(std::string{"fake_wb: the answer holds no array"});
  }
  // Both are texts of one shape ("2024-05-12", "2024-05-12T10:11:07"), so their order is the text's.
  const std::string since = text::percent_decode(query_value(query, "dateFrom").value_or(""));
  Json page = Json::array();
  for (const Json& record : records) {
    if (page.size() >= rows) break;
    // Strictly later, so asking from the last record's date does not return that record again. A
    // record without the field reads as empty and is left out.
    if (record.value("lastChangeDate", std::string{}) > since) page.push_back(record);
  }
  return page.dump();
}

}  // namespace quillon::fakes

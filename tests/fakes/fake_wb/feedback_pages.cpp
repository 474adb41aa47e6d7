/*
 * Checks the paging numbers of a review or question request and cuts the requested page out of a
 * whole answer. Both functions read `take` and `skip` through query_number, but only
 * refuse_feedback_page enforces the ceilings; feedback_page just slices what it is given.
 */
#include "tests/fakes/fake_wb/feedback_pages.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "tests/fakes/fake_wb/request_match.h"

namespace quillon::fakes {
namespace {

using Json = nlohmann::ordered_json;

// A missing key and an unusable value both give none. The whole text must be a number from 0 up,
// so "5x", "-1" and an empty value fail, as does one too large for 64 bits.
std::optional<std::int64_t> query_number(std::string_view query, std::string_view key) {
  const auto text = query_value(query, key);
  if (!text) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, failure] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (failure != std::errc{} || end != text->data() + text->size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Refusal> refuse_feedback_page(std::string_view path, std::string_view query) {
  const Refusal refused{400, "feedbacks/400.json"};
  const auto take = query_number(query, "take");
  const auto skip = query_number(query, "skip");
  if (!take || !skip) return refused;
  if (path == "/api/v1/questions") {
    // The sum is what counts: skip 9900 with take 100 passes, with take 101 it is refused.
    if (*take + *skip > 10000) return refused;
  } else if (*take > 5000 || *skip > 199990) {
    return refused;
  }
  return std::nullopt;
}

std::expected<std::string, std::string> feedback_page(std::string_view body, std::string_view query,
                                                      std::optional<std::uint64_t> length) {
  Json envelope = Json::parse(body, nullptr, false);
  if (envelope.is_discarded() || !envelope.contains("data") || !envelope["data"].is_object()) {
    return std::unexpected(std::string{"fake_wb: the answer holds no data object"});
  }
  Json& data = envelope["data"];
  const char* key = data.contains("feedbacks") ? "feedbacks" : "questions";
  if (!data.contains(key) || !data[key].is_array()) return std::unexpected(std::string{"fake_wb: the answer holds no list"});
  // The list is moved out of the envelope, which leaves null under its key until the page is put
  // there below. The envelope's other members stay as they were.
  const Json records = std::move(data[key]);
  const std::uint64_t size = length.value_or(records.size());
  const auto skip = static_cast<std::uint64_t>(query_number(query, "skip").value_or(0));
  const auto take = static_cast<std::uint64_t>(query_number(query, "take").value_or(0));
  Json page = Json::array();
  // With two records, length 5, skip 1 and take 3, the indexes 1, 2, 3 pick records 1, 0, 1 with
  // the suffixes -2, -3, -4. The suffix comes from the position in the whole list, so ids agree
  // between pages. An empty list is excluded because the modulo would divide by zero.
  for (std::uint64_t index = skip; index < std::min(size, skip + take) && !records.empty(); ++index) {
    Json record = records[index % records.size()];
    if (length) record["id"] = record.value("id", std::string{}) + "-" + std::to_string(index + 1);
    page.push_back(std::move(record));
  }
  data[key] = std::move(page);
  return envelope.dump();
}

}  // namespace quillon::fakes

/*
 * Splits a payload into top-level members in one pass, checking each value's syntax but leaving
 * its conversion to whoever looks it up. Keys are copied while values stay views, so the payload
 * must outlive the Arguments.
 */
#include "core/json/arguments.h"

#include <algorithm>

#include "core/json/reader.h"

namespace quillon::json {
namespace {

bool read_members(Reader& reader, std::vector<std::pair<std::string, std::string_view>>& members) {
  reader.advance();  // the opening brace; only skipped values lie below, so no nesting limit
  Steps steps(reader);
  std::string_view key;
  while (steps.next(key)) {
    std::string name(key);
    if (!reader.expect_colon()) return false;
    reader.peek();
    const std::size_t start = reader.offset();
    if (!reader.skip_value()) return false;
    members.emplace_back(std::move(name), reader.input().substr(start, reader.offset() - start));
  }
  return !steps.failed() && reader.end_object();
}

}  // namespace

std::expected<Arguments, ReadError> Arguments::parse(std::string_view payload) {
  Reader reader(payload, Use::arguments);
  Arguments arguments;
  // A payload that is not an object is still walked, so malformed text fails here too.
  const bool ok = reader.peek() == '{' ? read_members(reader, arguments.members_) : reader.skip_value();
  if (!ok || !reader.expect_end()) return std::unexpected(reader.error());
  return arguments;
}

std::optional<std::string_view> Arguments::find(std::string_view key) const {
  // Searched from the back so that the last duplicate wins: for {"a":1,"a":2}, "a" finds 2.
  const auto found = std::find_if(members_.rbegin(), members_.rend(),
                                  [&](const auto& member) { return member.first == key; });
  if (found == members_.rend()) return std::nullopt;
  return found->second;
}

}  // namespace quillon::json

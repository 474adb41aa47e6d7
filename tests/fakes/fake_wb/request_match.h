#pragma once
// How the fake tells requests apart. Paths are compared on the raw target, segment by segment, so
// an encoded id stays one segment.

#include <optional>
#include <string>
#include <string_view>

namespace quillon::fakes {

// A request as the matching sees it: the raw target split into role, the rest of the path, and the
// raw query.
struct RequestKey {
  std::string method;
  std::string role;
  std::string path;   // after the role, starting with "/" (or empty)
  std::string query;  // after "?", raw
};

RequestKey request_key(std::string_view method, std::string_view target);

// The value of `key` among the "k=v" pairs of a raw query, as sent.
std::optional<std::string_view> query_value(std::string_view query, std::string_view key);

// Every "k=v" pair of `wanted` is among the pairs of `query`.
bool query_matches(std::string_view wanted, std::string_view query);

bool key_matches(std::string_view method, std::string_view role, std::string_view path, const std::string* query,
                 const RequestKey& key);

}  // namespace quillon::fakes

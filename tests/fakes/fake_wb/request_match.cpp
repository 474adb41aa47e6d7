/*
 * Splits a raw request target into its key and compares keys with the patterns of scripts, faults
 * and routes. Nothing is percent-decoded, so patterns must be written as the client sends them.
 */
#include "tests/fakes/fake_wb/request_match.h"

#include <algorithm>
#include <vector>

#include "core/text/path_pattern.h"

namespace quillon::fakes {
namespace {

// Gives at least one part, an empty one for empty text. The parts are views into `text` and must
// not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

// The first pair with the key wins. A key without "=" gives an empty value, which differs from
// none for an absent key. The result points into `query`.
std::optional<std::string_view> query_value(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    const std::size_t equals = pair.find('=');
    if (pair.substr(0, equals) == key) return equals == std::string_view::npos ? "" : pair.substr(equals + 1);
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return std::nullopt;
}

// "/content/api/v1/x?take=5" gives role "content", path "/api/v1/x" and query "take=5"; "/content"
// alone leaves the path empty.
RequestKey request_key(std::string_view method, std::string_view target) {
  RequestKey key{.method = std::string{method}, .role = {}, .path = {}, .query = {}};
  std::string_view path = target;
  if (const auto mark = target.find('?'); mark != std::string_view::npos) {
    path = target.substr(0, mark);
    key.query = target.substr(mark + 1);
  }
  if (path.starts_with('/')) path.remove_prefix(1);
  const auto slash = path.find('/');
  key.role = path.substr(0, slash);
  if (slash != std::string_view::npos) key.path = path.substr(slash);
  return key;
}

// Order does not matter and extra pairs are allowed: "a=1" matches "b=2&a=1" but not "a=10". An
// empty `wanted` matches every query.
bool query_matches(std::string_view wanted, std::string_view query) {
  const auto present = split(query, '&');
  return std::ranges::all_of(split(wanted, '&'), [&](std::string_view pair) {
    return pair.empty() || std::ranges::find(present, pair) != present.end();
  });
}

// A null `query` puts no condition on the query. The path is a pattern, while method and role must
// be equal, letter case included.
bool key_matches(std::string_view method, std::string_view role, std::string_view path, const std::string* query,
                 const RequestKey& key) {
  return method == key.method && role == key.role && text::path_matches(path, key.path) &&
         (query == nullptr || query_matches(*query, key.query));
}

}  // namespace quillon::fakes

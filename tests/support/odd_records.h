#pragma once
// A marketplace answer of the published shape with one odd record in its list, for the tests of the
// lists read element by element: `good` copies of the list's first record, each under a key of its
// own (1, 2, …), and at `odd_place` one more under `odd_key` whose field `spoilt` holds a value of
// the wrong kind.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/json.h"
#include "core/json/value.h"

namespace quillon::testing {

inline constexpr std::int64_t odd_key = 7100000123;

struct OddRecord {
  std::vector<std::string> list_path;  // the keys down to the list; none for an answer that is the list
  std::vector<std::string> key_path;   // of the record's key
  bool key_is_text = false;
  std::vector<std::string> spoilt;
  json::Value wrong;
};

// The value under `path` of nested objects, made where it is missing.
inline json::Value& value_at(json::Value& value, const std::vector<std::string>& path) {
  json::Value* at = &value;
  for (const std::string& key : path) at = &(*at->get_if<json::Value::Object>())[key];
  return *at;
}

inline std::string with_odd_record(std::string_view answer, const OddRecord& odd, std::size_t good,
                                   std::size_t odd_place) {
  json::Value read = json::read<json::Value>(answer, json::Use::answer_text).value();
  json::Value::Array& list = *value_at(read, odd.list_path).get_if<json::Value::Array>();
  const json::Value first = list.at(0);
  list.clear();
  for (std::size_t i = 0; i <= good; ++i) {
    json::Value record = first;
    const std::int64_t key = i == odd_place ? odd_key : static_cast<std::int64_t>(i < odd_place ? i + 1 : i);
    value_at(record, odd.key_path) = odd.key_is_text ? json::Value{std::to_string(key)} : json::Value{key};
    if (i == odd_place) value_at(record, odd.spoilt) = odd.wrong;
    list.push_back(std::move(record));
  }
  return json::write(read).value();
}

}  // namespace quillon::testing

#pragma once
// Reading parts of a command's JSON answer in the analytics command tests.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/value.h"

namespace quillon::analytics::test {

inline json::Value parsed(std::string_view answer) {
  auto value = json::read<json::Value>(answer, json::Use::stored_data);
  EXPECT_TRUE(value) << answer;
  return value.value_or(json::Value{});
}

// The member `key` of an object; null when there is none.
inline const json::Value& member(const json::Value& object, std::string_view key) {
  static const json::Value none;
  const auto* fields = object.get_if<json::Value::Object>();
  if (!fields) return none;
  const auto found = fields->find(std::string(key));
  return found == fields->end() ? none : found->second;
}

inline const json::Value::Array& elements(const json::Value& array) {
  static const json::Value::Array none;
  const auto* list = array.get_if<json::Value::Array>();
  return list ? *list : none;
}

// The value as text: strings as they are, everything else as its compact JSON.
inline std::string text_of(const json::Value& value) {
  if (const auto* text = value.get_if<std::string>()) return *text;
  return json::write(value).value_or("");
}

// The members `keys` of an object, joined by "/".
inline std::string fields_of(const json::Value& object, const std::vector<std::string_view>& keys) {
  std::string joined;
  for (std::string_view key : keys) joined += (joined.empty() ? "" : "/") + text_of(member(object, key));
  return joined;
}

// fields_of for each element of the array `list`.
inline std::vector<std::string> column(const json::Value& list, const std::vector<std::string_view>& keys) {
  std::vector<std::string> values;
  for (const json::Value& element : elements(list)) values.push_back(fields_of(element, keys));
  return values;
}

}  // namespace quillon::analytics::test

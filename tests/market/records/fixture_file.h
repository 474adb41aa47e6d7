#pragma once
// The marketplace answer bodies below tests/fakes/fixtures/wb/ (which the fake server answers from
// too), as text or as a JSON value that a test can change before writing it back.

#include <string>

#include "core/json/json.h"
#include "core/json/value.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market::testing {

inline json::Value wb_fixture_value(const std::string& name) {
  return json::read<json::Value>(wb_fixture(name), json::Use::answer_text).value();
}

inline json::Value::Object& object_of(json::Value& value) { return *value.get_if<json::Value::Object>(); }
inline json::Value::Array& array_of(json::Value& value) { return *value.get_if<json::Value::Array>(); }

inline std::string text_of(const json::Value& value) { return json::write(value).value(); }

}  // namespace quillon::market::testing

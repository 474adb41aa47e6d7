#pragma once
// The marketplace answer bodies below tests/fakes/fixtures/wb/ (which the fake server answers from
// too), as text or as a JSON value that a test can change before writing it back.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/json/json.h"
#include "core/json/value.h"

namespace quillon::market::testing {

inline std::string wb_fixture(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "../../fakes/fixtures/wb" / name;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  return body.str();
}

inline json::Value wb_fixture_value(const std::string& name) {
  return json::read<json::Value>(wb_fixture(name), json::Use::answer_text).value();
}

inline json::Value::Object& object_of(json::Value& value) { return *value.get_if<json::Value::Object>(); }
inline json::Value::Array& array_of(json::Value& value) { return *value.get_if<json::Value::Array>(); }

inline std::string text_of(const json::Value& value) { return json::write(value).value(); }

}  // namespace quillon::market::testing

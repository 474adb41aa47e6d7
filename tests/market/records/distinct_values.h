#pragma once
// A record of every field set to a value that no other field holds, built from the record's own
// field table: its JSON texts in both forms, and each key's value to compare with afterwards. The
// finance benchmark fills its pages with it too.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "core/json/codec_of.h"
#include "core/json/json.h"
#include "core/json/record_table.h"
#include "core/json/value.h"

namespace quillon::market::testing {

struct DistinctRow {
  std::string positional;                    // [v0,v1,...] in declaration order
  std::string keyed;                         // {"k0":v0,"k1":v1,...} in declaration order
  std::map<std::string, json::Value> by_key;  // the same values as written back
};

inline json::Value distinct_value(json::Kind kind, std::size_t i) {
  const auto n = static_cast<std::int64_t>(i);
  switch (kind) {
    case json::Kind::text: return "v" + std::to_string(i) + "\tу";
    case json::Kind::i64: return std::int64_t{9'000'000'000} + n;
    case json::Kind::i32: return std::int64_t{-1000} - n;
    case json::Kind::f64: return static_cast<double>(n) + 0.25;
    case json::Kind::boolean: return i % 2 == 0;
    default: return json::Value::Object{{"code", n}, {"list", json::Value::Array{true, nullptr}}};
  }
}

inline DistinctRow distinct_row(const json::RecordTable& table) {
  DistinctRow row;
  json::Value::Array values;
  const auto fields = table.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const json::Codec& codec = fields[i].codec();
    const json::Kind kind = codec.kind() == json::Kind::optional
                                ? static_cast<const json::OptionalCodec&>(codec).element().kind()
                                : codec.kind();
    values.push_back(distinct_value(kind, i));
    row.by_key.emplace(std::string(fields[i].key), values.back());
    row.keyed += (i == 0 ? "{" : ",") + json::write(json::Value(std::string(fields[i].key))).value() + ":" +
                 json::write(values.back()).value();
  }
  row.keyed += "}";
  row.positional = json::write(json::Value(values)).value();
  return row;
}

}  // namespace quillon::market::testing

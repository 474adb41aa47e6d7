#pragma once
// A value a callback was handed, written short for comparing what tests were told: a number as it
// is, a text quoted, "blob", or "-" for null.

#include <string>

#include <fmt/format.h>

#include "core/sqlite/value_view.h"

namespace quillon::sqlite::test {

inline std::string text_of(const ValueView& value) {
  switch (value.storage) {
    case StorageClass::integer: return std::to_string(value.integer);
    case StorageClass::real: return fmt::format("{}", value.real);
    case StorageClass::text: return "'" + std::string(value.bytes) + "'";
    case StorageClass::blob: return "blob";
    case StorageClass::null: return "-";
  }
  return "?";
}

}  // namespace quillon::sqlite::test

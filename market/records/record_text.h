#pragma once
// Helpers of the marketplace records' entry points.

#include <string>
#include <utility>

#include "core/json/json.h"

namespace quillon::market {

// The compact text of a record or list. The records hold no paths, the one type whose writing can
// fail, so this always gives text.
template <class T>
std::string write_record_text(const T& value) {
  return std::move(json::write(value)).value_or(std::string());
}

// The value at the reader's position, consumed whole; `value` is left as it was when the read
// fails, so no partial record escapes.
template <class T>
bool read_record_at(json::Reader& reader, T& value) {
  T read_value;
  if (!json::codec_of<T>().read(reader, &read_value)) return false;
  value = std::move(read_value);
  return true;
}

}  // namespace quillon::market

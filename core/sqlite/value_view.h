#pragma once
// A value as SQLite hands it to a callback (a pre-update hook's column, a function's argument),
// read without copying: valid for the callback only.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/sqlite/row.h"

struct sqlite3_value;

namespace quillon::sqlite {

struct ValueView {
  StorageClass storage = StorageClass::null;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view bytes;  // of a text or blob

  // A number as Row::get<double> reads one: a REAL, or an INTEGER as a real.
  std::optional<double> number() const;
};

// A null view for no value.
ValueView view_of(sqlite3_value* value);

}  // namespace quillon::sqlite

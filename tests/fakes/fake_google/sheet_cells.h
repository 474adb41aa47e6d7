#pragma once
// How the fake spreadsheet keeps and shows a cell, as a sheet in a Russian locale does: input is
// parsed as a user would type it (USER_ENTERED), and a read-back renders the kept value either as
// the displayed text (the service's default) or as the bare value (UNFORMATTED_VALUE).

#include <string>

#include "core/json/value.h"

namespace quillon::fakes {

enum class CellFormat { automatic, percent, date };

struct FakeCell {
  json::Value value;  // null (empty), a string, a double or a bool; a date is its serial number
  CellFormat format = CellFormat::automatic;
};

// A sent value as the service keeps it: "'" marks a text, "2024-05-01" is a date, "-1234,5" and
// "-5%" are numbers (comma decimals), any other string a text; numbers and booleans as they are.
FakeCell user_entered(const json::Value& input);

// The displayed text: "-1234,5", "-5%", "2024-05-01", the text itself; empty for an empty cell.
std::string formatted_value(const FakeCell& cell);

// The value itself: numbers as numbers, a date as its serial number or, with `dates_as_text`, as
// its displayed text; an empty cell as "".
json::Value unformatted_value(const FakeCell& cell, bool dates_as_text);

}  // namespace quillon::fakes

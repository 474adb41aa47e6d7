#pragma once
// The field texts of the CSV export.

#include <string>
#include <string_view>

namespace quillon::vault {

// Between double quotes, inner ones doubled, when the text holds a comma, a double quote, a line
// feed or a carriage return; unchanged otherwise (the empty text included).
std::string csv_escape_field(std::string_view text);

// The shortest decimal text that reads back as the same double, never in exponent form: 3.0 → "3",
// 1e21 → "1000000000000000000000", 1e-7 → "0.0000001", -0.0 → "-0"; NaN and the infinities → "".
std::string csv_real_text(double value);

}  // namespace quillon::vault

#pragma once
// Lenient reals of the finance API's camel-case rows: a JSON number, or a JSON string that holds
// one. A blank or non-numeric string is no value rather than an error, because the API sends amounts
// as texts of varying quality; only true, false, arrays and objects fail.

#include <optional>
#include <string_view>

namespace quillon::json {
class Codec;
class Reader;
}  // namespace quillon::json

namespace quillon::market {

// A string's text as a number: surrounding Unicode white space dropped, then the whole rest a
// decimal literal ([+-] digits [. digits] [e [+-] digits], a digit on at least one side of the
// point) or one of inf, infinity, nan in any letter case, sign applied (a zero without
// it). Anything else: none.
std::optional<double> lenient_number_from_text(std::string_view text);

// One value at the reader's position: null is none, a number its value, a string as above.
bool read_lenient_number(json::Reader& reader, std::optional<double>& value);

// The codec of a std::optional<double> field read leniently (and written as any optional real).
const json::Codec& lenient_number_codec();

}  // namespace quillon::market

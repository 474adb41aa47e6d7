#pragma once
// Texts quoted the way error messages and debug lines show them: in double quotes, with the quote,
// the backslash and control characters escaped (\n, \r, \t, \0, other controls as \u{hex}),
// printable characters, Cyrillic included, raw.

#include <string>
#include <string_view>

namespace quillon::text {

std::string debug_quoted(std::string_view text);

}  // namespace quillon::text
